// Program entry: the options, then a new game or a kept one played on standard input and
// output, kept as its lines where asked.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "arguments/option_scan.h"
#include "arguments/text.h"
#include "io/line_reader.h"
#include "io/output.h"
#include "line_editor.h"
#include "lines/lines_file.h"
#include "planner/run/run.h"
#include "shell/game.h"
#include "shell/new_game.h"
#include "shell/prompt_loop.h"

namespace {

constexpr char USAGE[] =
    "Usage: quorvantix [-h|--help] [-V|--version] [--resume FILE] [--record FILE]\n"
    "                  [--advise-stops N] [--advise-detours N]\n";

// The help, with the advisor's keys and its numbers as the planner has them: its stops
// (least, most, default), its most detours and its default detours for the default stops.
constexpr char HELP[] =
    "Quorvantix, a space-trading game for the console: trade 17 goods between the star\n"
    "systems of eight galaxies, travel by jump, sneak and galactic hyperspace.\n"
    "\n"
    "Type commands at the prompt 'Cash :100.0>'; 'help' lists them, and any start of a\n"
    "command word will do ('b fo 5' buys five tonnes of food). Commands can also come\n"
    "from a file or a pipe, one a line: quorvantix < script.txt\n"
    "\n"
    "A game is all its lines: kept in a file, they are a saved game.\n"
    "\n"
    "At a terminal, %s shows below the line the best run from the game as it stands\n"
    "(its stops, its cash at the end, its lines), and %s puts its next line into the\n"
    "line, for Enter to send.\n"
    "\n"
    "  -h, --help           show this text and exit\n"
    "  -V, --version        show the version and exit\n"
    "  --record FILE        add each line played to FILE as it is played (FILE new or\n"
    "                       empty, or the one resumed, whose game then goes on in it)\n"
    "  --resume FILE        play the lines in FILE unseen, then go on where they leave\n"
    "                       off\n"
    "  --advise-stops N     the stops of the best run, %u to %u (default %u)\n"
    "  --advise-detours N   each of its legs by its fewest hops or up to N more, 0 to %u\n"
    "                       (default: %u for %u stops, as the trade planner has it)\n"
    "\n"
    "The manual: man 6 quorvantix\n";

// The files a game is kept in, as named: null when not asked for.
struct Keeping {
    const char* record = nullptr;
    const char* resume = nullptr;
};

// Refuses an argument: one line saying why, then the usage; status 2.
int refuse(const std::string& why) {
    std::fprintf(stderr, "quorvantix: %s\n%s", why.c_str(), USAGE);
    return 2;
}

// The exit status when the options are the whole answer, or none when the game is to run.
// The first option decides: '--help --version' is the help, '--bogus --help' a refusal.
std::optional<int> answer_options(int argc, char** argv, Keeping& keeping, AdviceShape& advice) {
    // Apart from the letters, so that '--help=x' is named whole and not as '-h'.
    enum : int {
        HELP_LONG = LONG_ONLY,
        VERSION_LONG,
        RECORD,
        RESUME,
        ADVISE_STOPS,
        ADVISE_DETOURS
    };
    const option options[] = {
        {"help", no_argument, nullptr, HELP_LONG},
        {"version", no_argument, nullptr, VERSION_LONG},
        {"record", required_argument, nullptr, RECORD},
        {"resume", required_argument, nullptr, RESUME},
        {"advise-stops", required_argument, nullptr, ADVISE_STOPS},
        {"advise-detours", required_argument, nullptr, ADVISE_DETOURS},
        {nullptr, 0, nullptr, 0},
    };
    OptionScan scan(argc, argv, ":hV", options);
    for (;;) {
        const int option = scan.next();
        if (option == -1) break;
        if (option == 'h' || option == HELP_LONG) {
            std::fputs(USAGE, stdout);
            std::printf(HELP, ADVICE_KEY_NAME, NEXT_LINE_KEY_NAME, unsigned{LEAST_STOPS},
                        unsigned{MOST_STOPS}, unsigned{DEFAULT_STOPS}, unsigned{MOST_DETOURS},
                        unsigned{DEFAULT_DETOURS[DEFAULT_STOPS]}, unsigned{DEFAULT_STOPS});
            return answered("quorvantix");
        }
        if (option == 'V' || option == VERSION_LONG) {
            std::fputs("quorvantix " QV_VERSION "\n", stdout);
            return answered("quorvantix");
        }
        if (option == RECORD || option == RESUME) {
            // Standard input and output are the game's own: "-" names neither here.
            if (std::strcmp(optarg, "-") == 0)
                return refuse(std::string(option == RECORD ? "--record" : "--resume") +
                              " takes a file: standard input and output are the game's");
            (option == RECORD ? keeping.record : keeping.resume) = optarg;
            continue;
        }
        if (option == ADVISE_STOPS || option == ADVISE_DETOURS) {
            const bool stops = option == ADVISE_STOPS;
            const std::uint16_t least = stops ? LEAST_STOPS : 0;
            const std::uint16_t most = stops ? MOST_STOPS : MOST_DETOURS;
            const std::optional<std::uint64_t> n = whole_argument(optarg, most);
            if (!n || *n < least)
                return refuse(std::string(stops ? "advise-stops" : "advise-detours") + " '" +
                              shown(optarg) + "' is not " + std::to_string(least) + " to " +
                              std::to_string(most));
            (stops ? advice.stops : advice.detours.emplace()) = static_cast<std::uint16_t>(*n);
            continue;
        }
        if (option == ':')
            return refuse(
                "'" + scan.lacking() + "' needs " +
                (optopt == ADVISE_STOPS || optopt == ADVISE_DETOURS ? "a number" : "a file"));
        return refuse("unrecognised argument '" + scan.refused() + "'");
    }
    if (const std::optional<std::string> stray = scan.stray())
        return refuse("unrecognised argument '" + *stray + "'");
    return std::nullopt;
}

// The file of --record, open to append to, and each line the game carries out added to it
// in one write as it is carried out: a game killed keeps every line it answered.
class Recorder final : public LineKeeper {
  public:
    explicit Recorder(int fd) : sink_(fd) {}
    bool keep(std::string_view kept) override { return sink_.write(kept.data(), kept.size()); }
    int error() const { return sink_.error(); }

  private:
    FdSink sink_;
};

int cannot_write(const char* path, int error) {
    std::fprintf(stderr, "quorvantix: cannot write '%s': %s\n", shown(path).c_str(),
                 std::strerror(error));
    return 1;
}

bool same_file(int a, int b) {
    struct stat one {};
    struct stat other {};
    return fstat(a, &one) == 0 && fstat(b, &other) == 0 && one.st_dev == other.st_dev &&
           one.st_ino == other.st_ino;
}

// Starts the game: a new one, or the one the lines of --resume leave, its welcome written to
// `out` either way; and opens the file of --record into `record` (-1 when there is none).
// A file of --record that holds lines of a game already is refused unless it is the one
// resumed, whose lines it then goes on with; any other is given the resumed lines first,
// so that it holds the whole game. The exit status when the game cannot start.
std::optional<int> start_game(const Keeping& keeping, Game& game, Output& out, int& record) {
    record = -1;
    std::optional<LinesFile> resumed;
    if (keeping.resume != nullptr) {
        resumed.emplace(keeping.resume);
        if (resumed->descriptor() < 0) {
            std::fprintf(stderr, "quorvantix: %s\n",
                         resumed->refusal(LinesPlayed::Unreadable).c_str());
            return 1;
        }
    }
    bool records_resumed = false;
    if (keeping.record != nullptr) {
        record = ::open(keeping.record, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (record < 0) return cannot_write(keeping.record, errno);
        struct stat file {};
        const bool holds_lines =
            fstat(record, &file) == 0 && S_ISREG(file.st_mode) && file.st_size > 0;
        const bool is_resumed = resumed && same_file(record, resumed->descriptor());
        if (holds_lines && !is_resumed)
            return refuse("'" + shown(keeping.record) +
                          "' holds a game already: --resume it as well to go on with it, or "
                          "name another file");
        records_resumed = !is_resumed;
    }
    if (!resumed) {
        start_new_game(game, out);
        return std::nullopt;
    }
    Recorder recorder(record);
    const LinesPlayed played = resumed->play(game, &out, records_resumed ? &recorder : nullptr);
    switch (played) {
        case LinesPlayed::Playing:
            return std::nullopt;
        case LinesPlayed::Unreadable:
            std::fprintf(stderr, "quorvantix: %s\n", resumed->refusal(played).c_str());
            return 1;
        case LinesPlayed::NotKept:
            return cannot_write(keeping.record, recorder.error());
        case LinesPlayed::EndsTheGame:
        case LinesPlayed::LastLineUnended:
            break;
    }
    // The file of --record was empty: it is again, as a refusal changes nothing.
    if (records_resumed && ftruncate(record, 0) != 0) {
        // A pipe or a device: nothing was kept there to take back.
    }
    return refuse(resumed->refusal(played));
}

}  // namespace

int main(int argc, char** argv) {
    Keeping keeping;
    AdviceShape advice{DEFAULT_STOPS, std::nullopt};
    if (const std::optional<int> status = answer_options(argc, argv, keeping, advice))
        return *status;

    // Asked first: a terminal that has hung up no longer says it is one.
    const bool at_terminal = isatty(STDIN_FILENO) == 1;
    struct sigaction hangup {};
    sigaction(SIGHUP, nullptr, &hangup);
    const bool hangups_ignored = hangup.sa_handler == SIG_IGN;
    Game game{};  // zeroed before the set-up runs; lives for the whole game
    FdSink sink(STDOUT_FILENO);
    Output out(sink);
    int record = -1;
    if (const std::optional<int> status = start_game(keeping, game, out, record)) return *status;
    Recorder recorder(record);
    FdSource input(STDIN_FILENO);
    LineReader reader(input, out);
    const LineEditing editing(game, out, advice);
    LineSource& lines = editing.source() != nullptr ? *editing.source() : reader;
    switch (run_game(game, lines, out, record >= 0 ? &recorder : nullptr)) {
        case RunEnd::Played:
            return 0;
        case RunEnd::WriteFailed:
            // A lost transcript is a failure, not a quiet success.
            std::fprintf(stderr, "quorvantix: write error: %s\n", std::strerror(sink.error()));
            return 1;
        case RunEnd::KeepFailed:
            // The game ends with the last line kept: what followed would be lost.
            return cannot_write(keeping.record, recorder.error());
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
