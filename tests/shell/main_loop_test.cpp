#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include <string>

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
