// Program entry: the options, then a new game played on standard input and output.
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

#include "io/line_reader.h"
#include "io/output.h"
#include "line_editor.h"
#include "shell/game.h"
#include "shell/new_game.h"
#include "shell/prompt_loop.h"

namespace {

// The status after --help or --version: 1, with a word on standard error, when the answer
// could not be written.
int answered() {
    if (std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "%s: write error: %s\n", "quorvantix", std::strerror(errno));
    return 1;
}

constexpr char USAGE[] = "Usage: quorvantix [--help] [--version]\n";

constexpr char HELP[] =
    "Quorvantix, a space-trading game for the console: trade 17 goods between the star\n"
    "systems of eight galaxies, travel by jump, sneak and galactic hyperspace.\n"
    "\n"
    "Type commands at the prompt 'Cash :100.0>'; 'help' lists them, and any start of a\n"
    "command word will do ('b fo 5' buys five tonnes of food). Commands can also come\n"
    "from a file or a pipe, one a line: quorvantix < script.txt\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The manual: man 6 quorvantix\n";

// The exit status when the options are the whole answer, or none when the game is to run.
std::optional<int> answer_options(int argc, char** argv) {
    const option options[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'v'},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;  // the game words its own message
    for (;;) {
        const int option = getopt_long(argc, argv, "", options, nullptr);
        if (option == -1) break;
        if (option == 'h') {
            std::fputs(USAGE, stdout);
            std::fputs(HELP, stdout);
            return answered();
        }
        if (option == 'v') {
            std::fputs("quorvantix " QV_VERSION "\n", stdout);
            return answered();
        }
        std::fprintf(stderr, "quorvantix: unrecognised argument '%s'\n%s", argv[optind - 1], USAGE);
        return 2;
    }
    if (optind < argc) {
        std::fprintf(stderr, "quorvantix: unrecognised argument '%s'\n%s", argv[optind], USAGE);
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
