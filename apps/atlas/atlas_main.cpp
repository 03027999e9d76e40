// The atlas program: its options, then one galaxy as CSV, JSON, a star chart, the trade
// routes for a ship, or a planned run.
#include "atlas_main.h"

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <tuple>

#include "chart/star_chart.h"
#include "formats/formats.h"
#include "galaxy/galaxy.h"
#include "io/output.h"
#include "output_file.h"
#include "planner/report.h"
#include "rows/atlas.h"

namespace {

// The status after --help or --version: 1, with a word on standard error, when the answer
// could not be written.
int answered() {
    if (std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "%s: write error: %s\n", "quorvantix-atlas", std::strerror(errno));
    return 1;
}

constexpr char USAGE[] =
    "Usage: quorvantix-atlas [--galaxy N] [--format csv|json|svg|routes|routes-json|run|run-json]\n"
    "                        [--from NAME] [--range LY] [--credits CR] [--hold T] [--fuel LY]\n"
    "                        [--fluctuation F] [--stops N] [--loop] [--sneak] [--check [K]]\n"
    "                        [--seed S] [--exact [--generator native|own]] [-o FILE]\n"
    "                        [-h|--help] [-V|--version]\n";

constexpr char HELP[] =
    "The galaxies of Quorvantix as data, as star charts, as trade routes and as planned runs.\n"
    "\n"
    "  --galaxy N       the galaxy, 1 to 8 (default 1)\n"
    "  --format F       csv (default), json: every system with its report, description\n"
    "                   and price ranges; svg: a star chart; routes: the goods worth\n"
    "                   carrying from the --from system, as a table; routes-json: the\n"
    "                   same as JSON; run: the best trade run for the ship, as a table;\n"
    "                   run-json: the same as JSON\n"
    "  --from NAME      the system to start from: a whole name, a start of one as the\n"
    "                   game's lookup takes it, or #N for system N (default: system 7,\n"
    "                   where a game starts: Lave in galaxy 1)\n"
    "  --range LY       how far routes and the chart reach (default 7.0, a full tank)\n"
    "  --credits CR     the ship's cash, for routes and runs (default 100.0)\n"
    "  --hold T         its free hold in tonnes, 0 to 65535 (default 20)\n"
    "  --fuel LY        the fuel in its tank, 0 to 7.0 (default 7.0)\n"
    "  --fluctuation F  the market found at the --from system, 0 to 255 (default: for\n"
    "                   routes, any of the 256; for runs, 0, a new game's)\n"
    "  --stops N        a run's trading stops after the start, 1 to 8 (default 3)\n"
    "  --loop           the run ends where it started (2 to 8 stops)\n"
    "  --sneak          every hop a sneak: free, up to 66.6 LY\n"
    "  --check [K]      play the run K times through the game (default 1000)\n"
    "  --seed S         the seed of the check's arrivals (default 1)\n"
    "  --exact          the best run from a new game, every arrival's market known\n"
    "  --generator G    with --exact: native (default), or own, the game's after rand\n"
    "  -o FILE          write to FILE instead of standard output\n"
    "  -h, --help       show this text and exit\n"
    "  -V, --version    show the version and exit\n"
    "\n"
    "The manual: man 6 quorvantix-atlas\n";

constexpr std::uint16_t START_SYSTEM = 7;  // where a game starts, and the atlas by default
constexpr std::int32_t NEW_GAME_CASH = 1000;
constexpr std::uint16_t NEW_GAME_HOLD = 20;
constexpr std::uint16_t NEW_GAME_FUEL = 70;

struct Settings {
    std::uint16_t galaxy = 1;
    bool galaxy_given = false;
    std::string format = "csv";
    std::optional<std::string> from;
    std::optional<std::uint16_t> range;  // tenths of a light year
    std::optional<std::string> output;
    std::optional<std::int32_t> credits;  // tenths
    std::optional<std::uint16_t> hold;
    std::optional<std::uint16_t> fuel;  // tenths
    std::optional<std::uint8_t> fluctuation;
    std::optional<std::uint16_t> stops;
    bool loop = false;
    bool sneak = false;
    std::optional<std::uint64_t> check;
    std::optional<std::uint64_t> seed;
    bool exact = false;
    std::optional<std::string> generator;
};

// Long options without a letter take values from here up, beyond any byte a letter has.
constexpr int LONG_ONLY = 256;

// The argument a refusal names. A long option uses up its word, so that word is named; a
// letter is named alone, since getopt is still inside its word when it is not the word's
// last ('-xh' is refused for its x).
std::string refused_word(int argc, char** argv) {
    if (optopt == 0 || optopt >= LONG_ONLY) return argv[optind - 1];
    const auto letter = static_cast<unsigned char>(optopt);
    // The first byte of a character beyond ASCII: more of it follows in the same word.
    if (letter >= 0x80 && optind < argc) return argv[optind];
    return std::string{'-', static_cast<char>(letter)};
}

// Refuses an argument: one line naming it, and the usage.
int refuse(const std::string& why) {
    std::fprintf(stderr, "quorvantix-atlas: %s\n%s", why.c_str(), USAGE);
    return 2;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The whole text in the game's decimal syntax: a sign, digits with at most one point, and an
// exponent; no hexadecimal, infinity or NaN, and nothing before or after. As the game reads it
// (a tiny exponent gives 0, a huge one an infinity).
std::optional<double> decimal(const char* text) {
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    bool digits = false;
    while (is_digit(*p)) {
        ++p;
        digits = true;
    }
    if (*p == '.') {
        ++p;
        while (is_digit(*p)) {
            ++p;
            digits = true;
        }
    }
    if (!digits) return std::nullopt;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-') ++p;
        if (!is_digit(*p)) return std::nullopt;
        while (is_digit(*p))
            ++p;
    }
    if (*p != '\0') return std::nullopt;
    return std::strtod(text, nullptr);
}

// A whole number of decimal digits, up to `most`.
std::optional<std::uint64_t> whole(const char* text, std::uint64_t most) {
    if (*text == '+') ++text;
    if (*text == '\0') return std::nullopt;
    std::uint64_t value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (!is_digit(*p)) return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(*p - '0');
        if (digit > most || value > (most - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Light years as the fuel command reads them: tenths, rounded down.
std::uint16_t tenths_of(double ly) {
    return static_cast<std::uint16_t>(std::floor(10.0 * ly));
}

// The settings, or the exit status when the command line is the whole answer.
std::optional<int> read_settings(int argc, char** argv, Settings& s) {
    enum : int {
        GALAXY = 'g',
        FORMAT = 'f',
        FROM = 'F',
        RANGE = 'r',
        OUTPUT = 'o',
        HELP_SHORT = 'h',
        VERSION_SHORT = 'V',
        CREDITS = LONG_ONLY,
        HOLD,
        FUEL,
        FLUCTUATION,
        STOPS,
        LOOP,
        SNEAK,
        CHECK,
        SEED,
        EXACT,
        GENERATOR,
        // Apart from the letters, so that '--help=x' is named whole and not as '-h'.
        HELP_LONG,
        VERSION_LONG
    };
    const option options[] = {
        {"galaxy", required_argument, nullptr, GALAXY},
        {"format", required_argument, nullptr, FORMAT},
        {"from", required_argument, nullptr, FROM},
        {"range", required_argument, nullptr, RANGE},
        {"output", required_argument, nullptr, OUTPUT},
        {"credits", required_argument, nullptr, CREDITS},
        {"hold", required_argument, nullptr, HOLD},
        {"fuel", required_argument, nullptr, FUEL},
        {"fluctuation", required_argument, nullptr, FLUCTUATION},
        {"stops", required_argument, nullptr, STOPS},
        {"loop", no_argument, nullptr, LOOP},
        {"sneak", no_argument, nullptr, SNEAK},
        {"check", optional_argument, nullptr, CHECK},
        {"seed", required_argument, nullptr, SEED},
        {"exact", no_argument, nullptr, EXACT},
        {"generator", required_argument, nullptr, GENERATOR},
        {"help", no_argument, nullptr, HELP_LONG},
        {"version", no_argument, nullptr, VERSION_LONG},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;  // the atlas words its own messages
    optind = 0;  // a fresh scan of the arguments, however often the atlas is run
    auto named = [](const char* what, const char* value, const char* wanted) {
        return std::string(what) + " '" + value + "' is not " + wanted;
    };
    for (;;) {
        const int c = getopt_long(argc, argv, ":o:hV", options, nullptr);
        if (c == -1) break;
        switch (c) {
            case GALAXY: {
                const std::string n = optarg;
                if (n.size() != 1 || n[0] < '1' || n[0] > '8')
                    return refuse("galaxy '" + n + "' is not 1 to 8");
                s.galaxy = static_cast<std::uint16_t>(n[0] - '0');
                s.galaxy_given = true;
                break;
            }
            case FORMAT: {
                const std::string f = optarg;
                if (f != "csv" && f != "json" && f != "svg" && f != "routes" &&
                    f != "routes-json" && f != "run" && f != "run-json")
                    return refuse("unknown format '" + f + "'");
                s.format = f;
                break;
            }
            case FROM:
                s.from = optarg;
                break;
            case RANGE: {
                const std::optional<double> ly = decimal(optarg);
                if (!ly || *ly < 0)
                    return refuse(named("range", optarg, "a distance of 0 or more"));
                // The game's distances go no further.
                s.range = *ly > 6553.5 ? std::uint16_t{65535} : tenths_of(*ly);
                break;
            }
            case CREDITS: {
                const std::optional<double> cr = decimal(optarg);
                if (!cr || *cr < 0) return refuse(named("credits", optarg, "a sum of 0 or more"));
                if (*cr * 10.0 > std::numeric_limits<std::int32_t>::max())
                    return refuse(named("credits", optarg, "within the game's 214748364.7"));
                s.credits = static_cast<std::int32_t>(*cr * 10.0);  // as the cash command
                break;
            }
            case HOLD: {
                const std::optional<std::uint64_t> t = whole(optarg, 65535);
                if (!t)
                    return refuse(named("hold", optarg, "a whole number of tonnes, 0 to 65535"));
                s.hold = static_cast<std::uint16_t>(*t);
                break;
            }
            case FUEL: {
                const std::optional<double> ly = decimal(optarg);
                if (!ly || *ly < 0 || *ly > 7.0)
                    return refuse(named("fuel", optarg, "0 to 7.0 light years"));
                s.fuel = tenths_of(*ly);
                break;
            }
            case FLUCTUATION: {
                const std::optional<std::uint64_t> f = whole(optarg, 255);
                if (!f) return refuse(named("fluctuation", optarg, "0 to 255"));
                s.fluctuation = static_cast<std::uint8_t>(*f);
                break;
            }
            case STOPS: {
                const std::optional<std::uint64_t> n = whole(optarg, MOST_STOPS);
                if (!n || *n < 1) return refuse(named("stops", optarg, "1 to 8"));
                s.stops = static_cast<std::uint16_t>(*n);
                break;
            }
            case LOOP:
                s.loop = true;
                break;
            case SNEAK:
                s.sneak = true;
                break;
            case CHECK: {
                // --check alone plays the default; its number may follow as the next word.
                const char* value = optarg;
                if (value == nullptr && optind < argc && whole(argv[optind], UINT64_MAX))
                    value = argv[optind++];
                if (value == nullptr) {
                    s.check = DEFAULT_CHECK_PLAYS;
                    break;
                }
                const std::optional<std::uint64_t> k = whole(value, UINT64_MAX);
                if (!k || *k < 1)
                    return refuse(named("check", value, "a number of plays, 1 or more"));
                s.check = *k;
                break;
            }
            case SEED: {
                const std::optional<std::uint64_t> seed = whole(optarg, UINT64_MAX);
                if (!seed) return refuse(named("seed", optarg, "a whole number below 2^64"));
                s.seed = *seed;
                break;
            }
            case EXACT:
                s.exact = true;
                break;
            case GENERATOR: {
                const std::string g = optarg;
                if (g != "native" && g != "own")
                    return refuse("generator '" + g + "' is not native or own");
                s.generator = g;
                break;
            }
            case OUTPUT:
                s.output = optarg;
                break;
            case HELP_SHORT:
            case HELP_LONG:
                std::fputs(USAGE, stdout);
                std::fputs(HELP, stdout);
                return answered();
            case VERSION_SHORT:
            case VERSION_LONG:
                std::fputs("quorvantix-atlas " QV_VERSION "\n", stdout);
                return answered();
            case ':':
                return refuse(std::string("'") + argv[optind - 1] + "' needs a value");
            default:
                return refuse("unrecognised argument '" + refused_word(argc, argv) + "'");
        }
    }
    if (optind < argc) return refuse(std::string("unrecognised argument '") + argv[optind] + "'");

    // Options that mean nothing for the format asked for.
    const bool run = s.format == "run" || s.format == "run-json";
    const bool routes = s.format == "routes" || s.format == "routes-json";
    auto only = [&](bool given, const char* option, const char* formats) -> std::optional<int> {
        if (!given) return std::nullopt;
        return refuse(std::string(option) + " is for " + formats);
    };
    const char* RUN_FORMATS = "--format run and run-json";
    const char* SHIP_FORMATS = "--format routes, routes-json, run and run-json";
    for (const auto& [given, option, formats] :
         {std::tuple{!run && s.stops.has_value(), "--stops", RUN_FORMATS},
          std::tuple{!run && s.loop, "--loop", RUN_FORMATS},
          std::tuple{!run && s.sneak, "--sneak", RUN_FORMATS},
          std::tuple{!run && s.check.has_value(), "--check", RUN_FORMATS},
          std::tuple{!run && s.seed.has_value(), "--seed", RUN_FORMATS},
          std::tuple{!run && s.exact, "--exact", RUN_FORMATS},
          std::tuple{!run && s.generator.has_value(), "--generator", RUN_FORMATS},
          std::tuple{!run && !routes && s.credits.has_value(), "--credits", SHIP_FORMATS},
          std::tuple{!run && !routes && s.hold.has_value(), "--hold", SHIP_FORMATS},
          std::tuple{!run && !routes && s.fuel.has_value(), "--fuel", SHIP_FORMATS},
          std::tuple{!run && !routes && s.fluctuation.has_value(), "--fluctuation", SHIP_FORMATS},
          std::tuple{run && s.range.has_value(), "--range",
                     "the other formats: a run goes as far as its jumps or sneaks"}}) {
        if (const std::optional<int> status = only(given, option, formats)) return status;
    }
    if (s.loop && s.stops.value_or(3) < 2) return refuse("a --loop needs 2 to 8 --stops");
    if (s.generator && !s.exact) return refuse("--generator is for --exact runs");
    if (s.exact && s.seed)
        return refuse("--seed has no use with --exact: its check replays one game");
    return std::nullopt;
}

// A run's request from the settings, or the exit status of a refusal.
std::optional<int> run_request(const Settings& s, std::uint16_t home, const AtlasLimits& limits,
                               RunRequest& q) {
    const std::int32_t cash = s.credits.value_or(NEW_GAME_CASH);
    const std::uint16_t hold = s.hold.value_or(NEW_GAME_HOLD);
    const std::uint16_t fuel = s.fuel.value_or(NEW_GAME_FUEL);
    const std::uint8_t fluctuation = s.fluctuation.value_or(0);
    if (s.exact) {
        // Only a new game's arrivals are known in advance.
        if (s.galaxy != 1)
            return refuse("--exact plans from a new game: galaxy 1, not " +
                          std::to_string(s.galaxy));
        if (home != START_SYSTEM)
            return refuse("--exact plans from a new game: from LAVE, not '" + *s.from + "'");
        if (cash != NEW_GAME_CASH) return refuse("--exact plans from a new game: 100.0 credits");
        if (hold != NEW_GAME_HOLD) return refuse("--exact plans from a new game: a hold of 20 t");
        if (fuel != NEW_GAME_FUEL) return refuse("--exact plans from a new game: 7.0 LY of fuel");
        if (fluctuation != 0)
            return refuse("--exact plans from a new game: its market is of fluctuation 0");
    }
    q.start = start_at(s.galaxy, home, cash, hold, fuel, fluctuation);
    q.shape.stops = std::min(s.stops.value_or(3), limits.most_stops);
    q.shape.loop = s.loop;
    q.shape.sneak = s.sneak;
    q.fluctuation = fluctuation;
    q.exact = s.exact;
    q.own_generator = s.generator.value_or("native") == "own";
    q.check_plays = std::min(s.check.value_or(0), limits.most_check_plays);
    q.check_seed = s.seed.value_or(DEFAULT_CHECK_SEED);
    return std::nullopt;
}

}  // namespace

int atlas_main(int argc, char** argv, const AtlasLimits& limits) {
    Settings s;
    if (const std::optional<int> status = read_settings(argc, argv, s)) return *status;

    const Galaxy& galaxy = generate_galaxy(s.galaxy);
    std::uint16_t home = START_SYSTEM;
    if (s.from) {
        const int found = find_from_system(galaxy, *s.from, START_SYSTEM);
        if (found < 0)
            return refuse("no system in galaxy " + std::to_string(s.galaxy) + " is called '" +
                          *s.from + "'");
        home = static_cast<std::uint16_t>(found);
    }

    std::string text;
    if (s.format == "svg") {
        ChartOptions chart;
        chart.mark_home = s.from.has_value();
        chart.home = home;
        chart.range = s.range.value_or(NEW_GAME_FUEL);
        text = star_chart_svg(galaxy, s.galaxy, chart);
    } else if (s.format == "routes" || s.format == "routes-json") {
        ShipRouteOptions options;
        options.range = s.range.value_or(NEW_GAME_FUEL);
        options.cash = s.credits.value_or(NEW_GAME_CASH);
        options.hold = s.hold.value_or(NEW_GAME_HOLD);
        options.tank = s.fuel.value_or(NEW_GAME_FUEL);
        if (s.fluctuation) options.here = start_at(s.galaxy, home, 0, 0, 0, *s.fluctuation).market;
        text = s.format == "routes" ? routes_table(s.galaxy, home, options)
                                    : routes_json(s.galaxy, home, options);
    } else if (s.format == "run" || s.format == "run-json") {
        RunRequest request;
        if (const std::optional<int> status = run_request(s, home, limits, request)) return *status;
        const RunReport report = plan_report(request);
        text = s.format == "run" ? run_table(report) : run_json(report);
    } else {
        const Atlas atlas = build_atlas(s.galaxy, home);
        text = s.format == "csv" ? atlas_csv(atlas) : atlas_json(atlas);
    }

    // A file-size limit is then a failed write, with its message, as a full disk is.
    std::signal(SIGXFSZ, SIG_IGN);
    if (s.output) {
        const std::string failure = write_output_file(*s.output, text);
        if (failure.empty()) return 0;
        std::fprintf(stderr, "quorvantix-atlas: %s\n", failure.c_str());
        return 1;
    }
    FdSink out(STDOUT_FILENO);
    if (!out.write(text.data(), text.size())) {
        std::fprintf(stderr, "quorvantix-atlas: write error: %s\n", std::strerror(out.error()));
        return 1;
    }
    return 0;
}
