#include "shell/prompt_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "io/line_reader.h"
#include "shell/game.h"
#include "shell/new_game.h"
#include "support/expected_texts.h"
#include "support/memory_sink.h"
#include "support/string_source.h"

namespace {

const std::string PROMPT = "\n\nCash :100.0>";

// A started game: its welcome and help are taken, and what follows is played.
class PromptLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        game = Game{};
        start_new_game(game, captured.out());
        started = captured.take();
    }
    // Plays `input`, `chunk` bytes a read; returns what the loop printed after the first
    // prompt, which it shows before it reads anything.
    std::string play(std::string_view input, std::size_t chunk = 4096) {
        StringSource source(input, chunk);
        LineReader reader(source, captured.out());
        loop_ok = run_game(game, reader, captured.out()) == RunEnd::Played;
        const std::string shown = captured.take();
        EXPECT_EQ(shown.substr(0, PROMPT.size()), PROMPT);
        return shown.substr(std::min(shown.size(), PROMPT.size()));
    }
    std::unique_ptr<Game> owned = std::make_unique<Game>();
    Game& game = *owned;
    CapturedOutput captured;
    std::string started;
    bool loop_ok = false;
};

// The start, and then the first prompt as a front end that is handed lines shows it.
TEST_F(PromptLoop, AStartedGameShowsTheHelpAndThenItsFirstPrompt) {
    EXPECT_EQ(started, std::string(WELCOME_TEXT) + HELP_TEXT);
    write_prompt(game, captured.out());
    EXPECT_EQ(captured.take(), PROMPT);
    EXPECT_FALSE(game_ended(game));
}

// Each line played writes its answer and the next prompt; quit writes no prompt after it.
TEST_F(PromptLoop, PlayingALineAnswersAndPromptsAgain) {
    const struct {
        const char* line;
        std::string output;
        bool ended;
    } cases[] = {
        {"cash 1", "\n\nCash :101.0>", false},
        {"xyz", "\n Bad command (xyz)\n\nCash :101.0>", false},
        {"quit", "", true},
    };
    for (const auto& c : cases) {
        char line[WORD_LEN] = {};
        std::strncpy(line, c.line, WORD_LEN - 1);
        play_line(game, captured.out(), LineStatus::Line, line);
        EXPECT_EQ(captured.take(), c.output) << c.line;
        EXPECT_EQ(game_ended(game), c.ended) << c.line;
    }
}

TEST_F(PromptLoop, EveryLineIsAnsweredAndPromptedAgain) {
    const struct {
        const char* name;
        std::string input;
        std::string output;
    } cases[] = {
        {"end right after the start", "", ""},
        {"lines, the last without a feed", "\nhold 5\ncash 1",
         "\n Bad command ()" + PROMPT + PROMPT + "\n\nCash :101.0>"},
        {"quit ends without another prompt", "quit\nhelp\n", ""},
        {"negative cash shows its sign", "cash -100.5\n", "\n\nCash :-0.5>"},
        // 1000 - 2147483648 = -2147482648 tenths; the second one stops at -2147483648, the
        // widest prompt there is.
        {"the most negative cash", "cash -1e30\ncash -1e30\n",
         "\n\nCash :-214748264.8>\n\nCash :-214748364.8>"},
        {"carriage returns", "cash 1\r\nquit\r\n", "\n\nCash :101.0>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t chunk : {1, 3, 4096}) {
            SetUp();  // a new game for each way of reading
            EXPECT_EQ(play(c.input, chunk), c.output) << "chunk " << chunk;
            EXPECT_TRUE(loop_ok);
        }
    }
}

TEST_F(PromptLoop, LongLinesAreRefusedWholeAndChangeNothing) {
    // As typed this would sell; cut to 19 characters it would sell a different amount.
    const std::string too_long = "sell liquor/wines 10";
    const Game before = game;
    EXPECT_EQ(play(too_long + "\n" + std::string(19, ' ') + "\n"),
              "\nLine too long (19 characters at most)" + PROMPT + "\n Bad command ()" + PROMPT);
    EXPECT_EQ(std::memcmp(&before.ship.cargo, &game.ship.cargo, sizeof game.ship.cargo), 0);
    EXPECT_EQ(game.ship.cash, before.ship.cash);
}

// A line handed over as text is answered as a typed one: the line rule first, then its
// command, with no prompt after it.
TEST_F(PromptLoop, ALineGivenAsTextIsAnsweredAsTyped) {
    MemorySink sink;
    Output text_out(sink);
    struct Case {
        std::string text;
        bool answered;
        const char* shown;
    } cases[] = {
        {"sell liquor/wines 10", false, "\nLine too long (19 characters at most)"},
        {"c 5", true, ""},
        {std::string(19, ' '), false, "\n Bad command ()"},  // 19 characters: a line
        {"b fo 1\r", true, "\nBuying 1t of Food        "},   // the return is no part of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        sink.text.clear();
        EXPECT_EQ(answer_text(game, text_out, c.text), c.answered);
        text_out.flush();
        EXPECT_EQ(sink.text, c.shown);
    }
    EXPECT_EQ(game.ship.cash, 1000 + 50 - 36);  // 5 credits more, one Food at 3.6 less
}

// Hands out one piece a read, as a player at a terminal types, noting whether the prompt
// was on screen each time the game asked for more.
class TypingSource final : public Source {
  public:
    TypingSource(const MemorySink& screen, std::vector<std::string> pieces)
        : screen_(screen), pieces_(std::move(pieces)) {}
    long read(char* buffer, std::size_t) override {
        prompt_shown.push_back(!screen_.text.empty() && screen_.text.back() == '>');
        if (next_ == pieces_.size()) return 0;
        const std::string& piece = pieces_[next_++];
        std::memcpy(buffer, piece.data(), piece.size());
        return static_cast<long>(piece.size());
    }
    std::vector<bool> prompt_shown;

  private:
    const MemorySink& screen_;
    std::vector<std::string> pieces_;
    std::size_t next_ = 0;
};

// A started game whose screen is watched write by write.
class PromptLoopScreen : public ::testing::Test {
  protected:
    void SetUp() override { start_new_game(game, out); }
    std::unique_ptr<Game> owned = std::make_unique<Game>();
    Game& game = *owned;
    MemorySink screen;
    Output out{screen};
};

TEST_F(PromptLoopScreen, ThePromptIsOnScreenBeforeEveryWait) {
    TypingSource typing(screen, {"mkt\n", "local\n", "he", "lp\n", "quit\n"});
    LineReader reader(typing, out);
    EXPECT_EQ(run_game(game, reader, out), RunEnd::Played);
    // Four prompts, and a second read for the line typed in two pieces.
    ASSERT_EQ(typing.prompt_shown.size(), 5u);
    for (bool shown : typing.prompt_shown)
        EXPECT_TRUE(shown);
}

TEST_F(PromptLoopScreen, APipedScriptIsAnsweredWithoutAWritePerCommand) {
    std::string script;
    for (int i = 0; i < 1000; ++i)
        script += "cash 1\n";
    StringSource source(script, 1 << 20);
    LineReader reader(source, out);
    EXPECT_EQ(run_game(game, reader, out), RunEnd::Played);
    // Once before the script is read, once when it has all been answered.
    EXPECT_EQ(screen.writes, 2);
    EXPECT_EQ(game.ship.cash, 1000 + 1000 * 10);
}

TEST_F(PromptLoopScreen, AFailedWriteEndsTheLoopAsAFailure) {
    screen.fail = true;
    StringSource source("help\nhelp\n");
    LineReader reader(source, out);
    EXPECT_EQ(run_game(game, reader, out), RunEnd::WriteFailed);
    EXPECT_EQ(screen.writes, 1);  // the first flush failed; nothing more was tried
}

// A read that fails ends the loop as a failure, after what was answered before it is written.
class BrokenSource final : public Source {
  public:
    long read(char* buffer, std::size_t) override {
        if (reads_++ > 0) {
            errno = EIO;
            return -1;
        }
        std::memcpy(buffer, "cash 1\n", 7);
        return 7;
    }

  private:
    int reads_ = 0;
};

TEST_F(PromptLoopScreen, AFailedReadEndsTheLoopAsAFailure) {
    BrokenSource source;
    LineReader reader(source, out);
    EXPECT_EQ(run_game(game, reader, out), RunEnd::ReadFailed);
    EXPECT_EQ(reader.error(), EIO);
    EXPECT_EQ(game.ship.cash, 1010);
    EXPECT_EQ(screen.text.substr(screen.text.size() - 14), "\n\nCash :101.0>");
}

// Keeps what it is handed, and refuses from the `refuse_at`-th line on.
class KeptLines final : public LineKeeper {
  public:
    bool keep(std::string_view kept) override {
        if (++count == refuse_at) return false;
        lines += kept;
        return true;
    }
    std::string lines;
    int count = 0;
    int refuse_at = 0;
};

// Each line carried out is handed over after its answer, as it would be read again; the
// line that quits, and what it leaves unread, are not.
TEST_F(PromptLoopScreen, EachLineCarriedOutIsKeptAfterItsAnswer) {
    using namespace std::string_literals;
    const std::string script = "cash 1\n\n" + std::string(25, 'x') + "\nb fo 1\0x\nquit\ncash 1\n"s;
    StringSource source(script);
    LineReader reader(source, out);
    KeptLines keeper;
    EXPECT_EQ(run_game(game, reader, out, &keeper), RunEnd::Played);
    EXPECT_EQ(keeper.lines, "cash 1\n\n(a line too long...)\nb fo 1\n");
    EXPECT_EQ(game.ship.cash, 1010 - 36);
}

// A line that cannot be kept ends the game after its answer, before the next prompt: what
// followed would be lost.
TEST_F(PromptLoopScreen, ALineThatCannotBeKeptEndsTheGame) {
    StringSource source("cash 1\ncash 1\ncash 1\n");
    LineReader reader(source, out);
    KeptLines keeper;
    keeper.refuse_at = 2;
    EXPECT_EQ(run_game(game, reader, out, &keeper), RunEnd::KeepFailed);
    EXPECT_EQ(keeper.lines, "cash 1\n");
    EXPECT_EQ(game.ship.cash, 1020);
    EXPECT_EQ(screen.text.substr(screen.text.size() - 14), "\n\nCash :101.0>");
}

}  // namespace
