// Program entry: the options, then a new game played on standard input and output.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "arguments/option_scan.h"
#include "io/line_reader.h"
#include "io/output.h"
#include "line_editor.h"
#include "shell/game.h"
#include "shell/new_game.h"
#include "shell/prompt_loop.h"

namespace {

constexpr char USAGE[] = "Usage: quorvantix [-h|--help] [-V|--version]\n";

constexpr char HELP[] =
    "Quorvantix, a space-trading game for the console: trade 17 goods between the star\n"
    "systems of eight galaxies, travel by jump, sneak and galactic hyperspace.\n"
    "\n"
    "Type commands at the prompt 'Cash :100.0>'; 'help' lists them, and any start of a\n"
    "command word will do ('b fo 5' buys five tonnes of food). Commands can also come\n"
    "from a file or a pipe, one a line: quorvantix < script.txt\n"
    "\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "The manual: man 6 quorvantix\n";

// The exit status when the options are the whole answer, or none when the game is to run.
// The first option decides: '--help --version' is the help, '--bogus --help' a refusal.
std::optional<int> answer_options(int argc, char** argv) {
    // Apart from the letters, so that '--help=x' is named whole and not as '-h'.
    enum : int { HELP_LONG = LONG_ONLY, VERSION_LONG };
    const option options[] = {
        {"help", no_argument, nullptr, HELP_LONG},
        {"version", no_argument, nullptr, VERSION_LONG},
        {nullptr, 0, nullptr, 0},
    };
    OptionScan scan(argc, argv, "hV", options);
    for (;;) {
        const int option = scan.next();
        if (option == -1) break;
        if (option == 'h' || option == HELP_LONG) {
            std::fputs(USAGE, stdout);
            std::fputs(HELP, stdout);
            return answered("quorvantix");
        }
        if (option == 'V' || option == VERSION_LONG) {
            std::fputs("quorvantix " QV_VERSION "\n", stdout);
            return answered("quorvantix");
        }
        std::fprintf(stderr, "quorvantix: unrecognised argument '%s'\n%s", scan.refused().c_str(),
                     USAGE);
        return 2;
    }
    if (const std::optional<std::string> stray = scan.stray()) {
        std::fprintf(stderr, "quorvantix: unrecognised argument '%s'\n%s", stray->c_str(), USAGE);
        return 2;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> status = answer_options(argc, argv)) return *status;

    // Asked first: a terminal that has hung up no longer says it is one.
    const bool at_terminal = isatty(STDIN_FILENO) == 1;
    struct sigaction hangup {};
    sigaction(SIGHUP, nullptr, &hangup);
    const bool hangups_ignored = hangup.sa_handler == SIG_IGN;
    Game game{};  // zeroed before the set-up runs; lives for the whole game
    FdSink sink(STDOUT_FILENO);
    Output out(sink);
    start_new_game(game, out);
    FdSource input(STDIN_FILENO);
    LineReader reader(input, out);
    const LineEditing editing(game, out);
    LineSource& lines = editing.source() != nullptr ? *editing.source() : reader;
    switch (run_game(game, lines, out)) {
        case RunEnd::Played:
            return 0;
        case RunEnd::WriteFailed:
            // A lost transcript is a failure, not a quiet success.
            std::fprintf(stderr, "quorvantix: write error: %s\n", std::strerror(sink.error()));
            return 1;
        case RunEnd::ReadFailed:
            break;
    }
    // A terminal that has gone away (EIO) is a hang-up: the game ends as SIGHUP ends it,
    // unless SIGHUP is ignored (nohup), when it is a read error like any other.
    if (lines.error() == EIO && at_terminal && !hangups_ignored) {
        std::signal(SIGHUP, SIG_DFL);
        std::raise(SIGHUP);
    }
    std::fprintf(stderr, "quorvantix: read error: %s\n", std::strerror(lines.error()));
    return 1;
}
