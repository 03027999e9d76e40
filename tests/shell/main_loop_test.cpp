#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.h"
#include "shell/line_reader.h"

namespace {

class PromptLoop : public NewGame {
  protected:
    // Plays `input` after the set-up; returns what the loop printed.
    std::string play(std::string_view input, std::size_t chunk = 4096) {
        StringSource source(input, chunk);
        LineReader reader(source);
        loop_ok = run_prompt_loop(state, reader, captured.out());
        return captured.take();
    }
    bool loop_ok = false;
};

const char PROMPT[] = "\n\nCash :100.0>";

TEST_F(PromptLoop, EndOfInputRightAfterStartShowsOnePrompt) {
    EXPECT_EQ(play(""), PROMPT);
    EXPECT_TRUE(loop_ok);
}

TEST_F(PromptLoop, EachLineIsAnsweredAndPromptedAgain) {
    EXPECT_EQ(play("\nhold 5\ncash 1"),
              std::string(PROMPT) + "\n Bad command ()" + PROMPT + PROMPT + "\n\nCash :101.0>");
}

TEST_F(PromptLoop, QuitEndsWithoutAnotherPrompt) {
    EXPECT_EQ(play("quit\nhelp\n"), PROMPT);
    EXPECT_TRUE(loop_ok);
}

TEST_F(PromptLoop, NegativeCashShowsWithItsSign) {
    EXPECT_EQ(play("cash -100.5\n"), std::string(PROMPT) + "\n\nCash :-0.5>");
}

TEST_F(PromptLoop, LongLinesAreRefusedWholeAndChangeNothing) {
    // As typed this would sell; cut to 19 characters it would sell a different amount.
    const std::string too_long = "sell liquor/wines 10";
    const GameState before = state;
    EXPECT_EQ(play(too_long + "\n" + std::string(19, ' ') + "\n"),
              std::string(PROMPT) + "\nLine too long (19 characters at most)" + PROMPT +
                  "\n Bad command ()" + PROMPT);
    EXPECT_EQ(std::memcmp(&before.cargo, &state.cargo, sizeof state.cargo), 0);
    EXPECT_EQ(state.cash, before.cash);
}

// Counts the writes that reach it and keeps what they carried.
class CountingSink final : public Sink {
  public:
    bool write(const char* data, std::size_t size) override {
        ++writes;
        text.append(data, size);
        return true;
    }
    int writes = 0;
    std::string text;
};

// Hands out one line a read, as a player at a terminal does, noting whether the prompt
// was on screen each time the game asked for input.
class TypingSource final : public Source {
  public:
    TypingSource(const CountingSink& screen, std::vector<std::string> lines)
        : screen_(screen), lines_(std::move(lines)) {}
    long read(char* buffer, std::size_t) override {
        prompt_shown.push_back(!screen_.text.empty() && screen_.text.back() == '>');
        if (next_ == lines_.size()) return 0;
        const std::string& line = lines_[next_++];
        std::memcpy(buffer, line.data(), line.size());
        return static_cast<long>(line.size());
    }
    std::vector<bool> prompt_shown;

  private:
    const CountingSink& screen_;
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

TEST(PromptLoopOutput, ThePromptIsOnScreenBeforeEveryWait) {
    auto state = std::make_unique<GameState>();
    CountingSink screen;
    Output out(screen);
    start_new_game(*state, out);
    TypingSource typing(screen, {"mkt\n", "local\n", "he", "lp\n", "quit\n"});
    LineReader reader(typing);
    EXPECT_TRUE(run_prompt_loop(*state, reader, out));
    // Four prompts, and a second read for the line typed in two pieces.
    ASSERT_EQ(typing.prompt_shown.size(), 5u);
    for (bool shown : typing.prompt_shown)
        EXPECT_TRUE(shown);
}

TEST(PromptLoopOutput, APipedScriptIsAnsweredWithoutAWritePerCommand) {
    auto state = std::make_unique<GameState>();
    CountingSink sink;
    Output out(sink);
    start_new_game(*state, out);
    std::string script;
    for (int i = 0; i < 1000; ++i)
        script += "cash 1\n";
    StringSource source(script, 1 << 20);
    LineReader reader(source);
    EXPECT_TRUE(run_prompt_loop(*state, reader, out));
    // Once before the script is read, once when it has all been answered.
    EXPECT_EQ(sink.writes, 2);
    EXPECT_EQ(state->cash, 1000 + 1000 * 10);
}

class FailingSink final : public Sink {
  public:
    bool write(const char*, std::size_t) override { return false; }
};

TEST(PromptLoopOutput, AFailedWriteEndsTheLoopAsAFailure) {
    auto state = std::make_unique<GameState>();
    FailingSink sink;
    Output out(sink);
    start_new_game(*state, out);
    StringSource source("help\nhelp\n");
    LineReader reader(source);
    EXPECT_FALSE(run_prompt_loop(*state, reader, out));
}

}  // namespace
