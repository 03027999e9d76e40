// The game as a process: whole games, odd input, closed and failing streams.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/terminal/run_game.h"
#include "support/expected_texts.h"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

const std::string START = std::string(WELCOME_TEXT) + HELP_TEXT;
const std::string PROMPT = "\n\nCash :100.0>";
const std::string TOO_LONG = "\nLine too long (19 characters at most)";

TEST(WholeGame, ScriptedGameWithTheOwnGenerator) {
    const std::string dir = TEST_DATA_DIR;
    const RunResult r = run_game(read_file(dir + "/own_generator_game.in"));
    EXPECT_EQ(r.out, read_file(dir + "/own_generator_game.out"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
}

TEST(WholeGame, QuitAndTheEndOfInputBothEndWithZero) {
    RunResult r = run_game("quit\nhelp\n");
    EXPECT_EQ(r.out, START + PROMPT);
    EXPECT_EQ(r.exit_status, 0);
    r = run_game("");
    EXPECT_EQ(r.out, START + PROMPT);
    EXPECT_EQ(r.exit_status, 0);
}

// The usage and help as the game words them.
const std::string USAGE =
    "Usage: quorvantix [-h|--help] [-V|--version] [--resume FILE] [--record FILE]\n"
    "                  [--advise-stops N] [--advise-detours N]\n";
const std::string HELP =
    USAGE +
    "Quorvantix, a space-trading game for the console: trade 17 goods between the star\n"
    "systems of eight galaxies, travel by jump, sneak and galactic hyperspace.\n"
    "\n"
    "Type commands at the prompt 'Cash :100.0>'; 'help' lists them, and any start of a\n"
    "command word will do ('b fo 5' buys five tonnes of food). Commands can also come\n"
    "from a file or a pipe, one a line: quorvantix < script.txt\n"
    "\n"
    "A game is all its lines: kept in a file, they are a saved game.\n"
    "\n"
    "At a terminal, Ctrl-G shows below the line the best run from the game as it stands\n"
    "(its stops, its cash at the end, its lines), and Ctrl-O puts its next line into the\n"
    "line, for Enter to send.\n"
    "\n"
    "  -h, --help           show this text and exit\n"
    "  -V, --version        show the version and exit\n"
    "  --record FILE        add each line played to FILE as it is played (FILE new or\n"
    "                       empty, or the one resumed, whose game then goes on in it)\n"
    "  --resume FILE        play the lines in FILE unseen, then go on where they leave\n"
    "                       off\n"
    "  --advise-stops N     the stops of the best run, 1 to 8 (default 3)\n"
    "  --advise-detours N   each of its legs by its fewest hops or up to N more, 0 to 40\n"
    "                       (default: 20 for 3 stops, as the trade planner has it)\n"
    "\n"
    "The manual: man 6 quorvantix\n";
const std::string VERSION = "quorvantix 1.5.0\n";

// The refusal of an argument: its line, then the usage.
std::string refused(const std::string& word) {
    return "quorvantix: unrecognised argument '" + word + "'\n" + USAGE;
}

// The arguments as a trace shows them.
std::string joined(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& a : arguments)
        line += (line.empty() ? "" : " ") + a;
    return line;
}

// The options answer without a game; anything else on the command line is refused with
// status 2, and nothing of a game is played.
TEST(Options, HelpVersionAndBadArguments) {
    const std::string full = "quorvantix: write error: No space left on device\n";
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string out_start;  // what standard output begins with
        std::string err;
        StdoutMode stdout_mode = StdoutMode::Capture;
    } cases[] = {
        {{"--help"}, 0, HELP, ""},
        {{"--version"}, 0, "quorvantix 1.5.0\n", ""},
        {{"-h"}, 0, HELP, ""},
        {{"-V"}, 0, "quorvantix 1.5.0\n", ""},
        // An answer that cannot be written is a failure too.
        {{"--help"}, 1, "", full, StdoutMode::DevFull},
        {{"--version"}, 1, "", full, StdoutMode::DevFull},
        {{"-h"}, 1, "", full, StdoutMode::DevFull},
        {{"-V"}, 1, "", full, StdoutMode::DevFull},
        {{"--bogus"}, 2, "", "quorvantix: unrecognised argument '--bogus'\n" + USAGE},
        {{"foo"}, 2, "", "quorvantix: unrecognised argument 'foo'\n" + USAGE},
        {{"-x"}, 2, "", "quorvantix: unrecognised argument '-x'\n" + USAGE},
        {{"--version=2"}, 2, "", "quorvantix: unrecognised argument '--version=2'\n" + USAGE},
        {{"--", "quit"}, 2, "", "quorvantix: unrecognised argument 'quit'\n" + USAGE},
        // The other letters, in either case, are no options: -v is not -V.
        {{"-v"}, 2, "", refused("-v")},
        {{"-H"}, 2, "", refused("-H")},
        {{"-?"}, 2, "", refused("-?")},
        // A letter beyond ASCII is named as typed, not by its first byte alone; a byte that
        // begins no character is named alone, even where it ends its word.
        {{"-\u00e9"}, 2, "", refused("-\u00e9")},
        {{"-\u20acx"}, 2, "", refused("-\u20ac")},
        {{"-\xff", "extra"}, 2, "", refused("-\\xff")},
        {{"extra", "-\xc3"}, 2, "", refused("-\\xc3")},
        {{"--\xff"}, 2, "", refused("--\\xff")},
        // Nothing of an argument acts on the terminal: controls, the backslash and bytes that
        // are no UTF-8 are escaped, and a C1 control byte by byte.
        {{"\x1b]2;X\a\x1b[31m"}, 2, "", refused("\\e]2;X\\a\\e[31m")},
        {{"\t\r\n\x01\x7f"}, 2, "", refused("\\t\\r\\n\\x01\\x7f")},
        {{"a\\b"}, 2, "", refused("a\\\\b")},
        {{"\u009b31m"}, 2, "", refused("\\xc2\\x9b31m")},
        {{"x\xc3(", "y"}, 2, "", refused("x\\xc3(")},
        // After "--" a letter is a word like any other.
        {{"--", "-h"}, 2, "", refused("-h")},
        // The long form takes no value, and is named whole, not as its letter.
        {{"--help=x"}, 2, "", refused("--help=x")},
    };
    for (const auto& c : cases) {
        RunOptions options;
        options.arguments = c.arguments;
        options.stdout_mode = c.stdout_mode;
        const RunResult r = run_game("mkt\n", options);
        SCOPED_TRACE(joined(c.arguments));
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_EQ(r.out.rfind(c.out_start, 0), 0u) << r.out;
        EXPECT_EQ(r.out.find("Welcome"), std::string::npos);  // no game was played
        EXPECT_EQ(r.err, c.err);
    }
    RunOptions version;
    version.arguments = {"--version"};
    EXPECT_EQ(run_game("", version).out, "quorvantix 1.5.0\n");  // the whole of it
    version.arguments = {"--help"};
    EXPECT_EQ(run_game("", version).out, HELP);
}

// -h and -V are --help and --version: the same answer, status and silence on standard
// error, wherever they stand among the other arguments. The first option decides, so a
// refusal before them stands; in a word of letters they are read in order, and a letter
// that is not one of them is named alone.
TEST(Options, TheLettersAnswerAsTheWordsDo) {
    const struct {
        std::vector<std::string> letters;
        std::vector<std::string> words;  // the same command line with the long forms
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"-h"}, {"--help"}, 0, HELP, ""},
        {{"-V"}, {"--version"}, 0, VERSION, ""},
        {{"-h", "-V"}, {"--help", "--version"}, 0, HELP, ""},
        {{"-V", "-h"}, {"--version", "--help"}, 0, VERSION, ""},
        {{"-hV"}, {"--help", "--version"}, 0, HELP, ""},
        {{"-Vh"}, {"--version", "--help"}, 0, VERSION, ""},
        {{"-hx"}, {"--help", "-x"}, 0, HELP, ""},  // answered before the x is read
        // A word that is not an option is refused only when nothing answers.
        {{"-h", "foo"}, {"--help", "foo"}, 0, HELP, ""},
        {{"foo", "-V"}, {"foo", "--version"}, 0, VERSION, ""},
        {{"-x", "-h"}, {"-x", "--help"}, 2, "", refused("-x")},
        {{"-xh"}, {"-x", "--help"}, 2, "", refused("-x")},
        {{"-xV"}, {"-x", "--version"}, 2, "", refused("-x")},
        {{"--bogus", "-V"}, {"--bogus", "--version"}, 2, "", refused("--bogus")},
    };
    for (const auto& c : cases) {
        for (const auto& arguments : {c.letters, c.words}) {
            RunOptions options;
            options.arguments = arguments;
            SCOPED_TRACE(joined(arguments));
            const RunResult r = run_game("mkt\n", options);
            EXPECT_EQ(r.exit_status, c.status);
            EXPECT_EQ(r.out, c.out);
            EXPECT_EQ(r.err, c.err);
        }
    }
}

// The advisor's options: a number in range is taken, and a game on a pipe plays as without
// it (the advisor is at a terminal only); anything else is refused with status 2.
TEST(Options, TheAdvisorsStopsAndDetours) {
    const struct {
        std::vector<std::string> arguments;
        std::string refusal;  // empty: taken
    } cases[] = {
        {{"--advise-stops", "1"}, ""},
        {{"--advise-stops=8", "--advise-detours", "40"}, ""},
        {{"--advise-detours=0"}, ""},
        {{"--advise-stops", "0"}, "advise-stops '0' is not 1 to 8"},
        {{"--advise-stops", "9"}, "advise-stops '9' is not 1 to 8"},
        {{"--advise-stops=+1"}, "advise-stops '+1' is not 1 to 8"},
        {{"--advise-stops", "3x"}, "advise-stops '3x' is not 1 to 8"},
        {{"--advise-detours", "41"}, "advise-detours '41' is not 0 to 40"},
        {{"--advise-detours", "-0"}, "advise-detours '-0' is not 0 to 40"},
        {{"--advise-detours", "\x1b[31m"}, "advise-detours '\\e[31m' is not 0 to 40"},
        {{"--advise-stops"}, "'--advise-stops' needs a number"},
    };
    const std::string script = "b fo 2\nj zaonce\nmkt\n";
    const RunResult plain = run_game(script);
    for (const auto& c : cases) {
        RunOptions options;
        options.arguments = c.arguments;
        SCOPED_TRACE(joined(c.arguments));
        const RunResult r = run_game(script, options);
        if (c.refusal.empty()) {
            EXPECT_EQ(r.exit_status, 0);
            EXPECT_EQ(r.out, plain.out);
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.exit_status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "quorvantix: " + c.refusal + "\n" + USAGE);
        }
    }
}

// Without an argument the game is the same as ever: "--" alone ends the options.
TEST(Options, NoArgumentsOrADoubleDashPlayTheGame) {
    RunOptions dash;
    dash.arguments = {"--"};
    EXPECT_EQ(run_game("quit\n", dash).out, START + PROMPT);
    EXPECT_EQ(run_game("quit\n").out, START + PROMPT);
}

TEST(OddInput, LineEndsNulsAndHighBytes) {
    using namespace std::string_literals;
    const struct {
        std::string input;
        std::string output;
    } cases[] = {
        // CR LF ends a line like LF.
        {"hold 5\r\nxyz\r\n", PROMPT + PROMPT + "\n Bad command (xyz)" + PROMPT},
        // A last line without a line feed is carried out, then its prompt, then the end.
        {"cash 1", PROMPT + "\n\nCash :101.0>"},
        // ... and keeps a final carriage return, which then belongs to the word.
        {"xyz\r", PROMPT + "\n Bad command (xyz\r)" + PROMPT},
        // A NUL ends what the command sees.
        {"cash 1\0 junk\n"s, PROMPT + "\n\nCash :101.0>"},
        {"\0\n"s, PROMPT + "\n Bad command ()" + PROMPT},
        // Bytes from 0x80 up are only echoed.
        {"\x80\xff\xc3\xa9\n", PROMPT + "\n Bad command (\x80\xff\xc3\xa9)" + PROMPT},
        // The limit counts NUL bytes.
        {std::string(20, '\0').append("\ncash 1\n"),
         PROMPT + TOO_LONG + PROMPT + "\n\nCash :101.0>"},
        {std::string(19, 'h').append("\n"),
         PROMPT + "\n Bad command (" + std::string(19, 'h') + ")" + PROMPT},
    };
    for (const auto& c : cases) {
        const RunResult r = run_game(c.input);
        EXPECT_EQ(r.out, START + c.output) << testing::PrintToString(c.input);
        EXPECT_EQ(r.exit_status, 0);
    }
}

// A standard input that cannot be read is a failure, not the end of a game: the start is
// written, then one line on standard error says why, and the status is 1. A terminal that
// has gone away is a hang-up: the game ends as SIGHUP ends it; where SIGHUP is ignored (as
// nohup leaves it) the hang-up ends nothing, and the terminal that is gone is a read error,
// as EIO from anything else is.
TEST(OddInput, UnreadableStdinIsAReadError) {
    const struct {
        StdinMode mode;
        const char* error;  // on standard error, or nullptr for death by SIGHUP
        bool hangups_ignored = false;
    } cases[] = {
        {StdinMode::Closed, "quorvantix: read error: Bad file descriptor\n"},
        {StdinMode::WriteOnly, "quorvantix: read error: Bad file descriptor\n"},
        {StdinMode::Directory, "quorvantix: read error: Is a directory\n"},
        {StdinMode::FailingFile, "quorvantix: read error: Input/output error\n"},
        {StdinMode::HungUpTerminal, nullptr},
        {StdinMode::HungUpTerminal, "quorvantix: read error: Input/output error\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) +
                     (c.hangups_ignored ? ", SIGHUP ignored" : ""));
        RunOptions options;
        options.stdin_mode = c.mode;
        options.hangups_ignored = c.hangups_ignored;
        const RunResult r = run_game("", options);
        EXPECT_EQ(r.out, START + PROMPT);
        if (c.error != nullptr) {
            EXPECT_EQ(r.err, c.error);
            EXPECT_EQ(r.exit_status, 1);
        } else {
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.signal, SIGHUP) << "status " << r.exit_status << " " << r.timed_out;
        }
    }
}

TEST(OddInput, AGigabyteLineIsRefusedInLittleMemory) {
    constexpr std::size_t GIGABYTE = std::size_t{1} << 30;
    constexpr std::size_t PIECE = std::size_t{1} << 20;
    std::size_t made = 0;
    RunOptions options;
    options.generate = [&](std::string& piece) {
        if (made < GIGABYTE) {
            piece.assign(PIECE, 'x');
            made += PIECE;
            return true;
        }
        piece = "\ncash 1\n";
        return false;
    };
    const RunResult r = run_game("", options);
    EXPECT_EQ(r.out, START + PROMPT + TOO_LONG + PROMPT + "\n\nCash :101.0>");
    EXPECT_EQ(r.exit_status, 0);
#ifndef QV_SANITIZED  // the sanitizers' own shadow memory is not the game's
    EXPECT_LT(r.max_rss_kib, 16 * 1024);
#endif
    RecordProperty("max_rss_kib", static_cast<int>(r.max_rss_kib));
}

TEST(FailingOutput, AFullDeviceIsAWriteErrorWithStatusOne) {
    RunOptions options;
    options.stdout_mode = StdoutMode::DevFull;
    const RunResult r = run_game("help\nhelp\n", options);
    EXPECT_EQ(r.err, "quorvantix: write error: No space left on device\n");
    EXPECT_EQ(r.exit_status, 1);
}

TEST(FailingOutput, AClosedPipeEndsTheGameBySigpipe) {
    RunOptions options;
    options.stdout_mode = StdoutMode::ClosedPipe;
    const RunResult r = run_game("help\n", options);
    EXPECT_EQ(r.signal, SIGPIPE);
}

// A parent may hand the game non-blocking pipes: a full output pipe and an empty input pipe
// are pauses, not errors. A long game, sent a piece at a time with pauses and read slower
// than the game writes, arrives whole: each "cash 1" adds a credit, each 19-letter word is
// refused, and the prompt after the k-th cash line shows 100 + k credits.
TEST(NonBlockingPipes, ASlowReaderAndAPausingWriterLoseNothing) {
    constexpr int PIECES = 40;
    constexpr int LINES_A_PIECE = 1000;
    const std::string word(19, 'q');
    std::string expected = START + PROMPT;
    for (int k = 1; k <= PIECES * LINES_A_PIECE; ++k)
        expected += "\n Bad command (" + word + ")\n\nCash :" + std::to_string(100 + k - 1) +
                    ".0>\n\nCash :" + std::to_string(100 + k) + ".0>";
    int sent = 0;
    RunOptions options;
    options.nonblocking = true;
    options.slow_reader = true;
    options.generate = [&](std::string& piece) {
        if (sent > 0) usleep(2000);  // the game finds its input empty
        for (int i = 0; i < LINES_A_PIECE; ++i)
            piece += word + "\ncash 1\n";
        return ++sent < PIECES;
    };
    const RunResult r = run_game("", options);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.out.size(), expected.size());
    EXPECT_TRUE(r.out == expected) << "the output differs from the expected transcript";
}

}  // namespace
