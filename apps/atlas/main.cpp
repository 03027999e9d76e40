// The atlas's entry: its options, then one galaxy as CSV, JSON, a star chart or routes.
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "chart/star_chart.h"
#include "formats/formats.h"
#include "galaxy/galaxy.h"
#include "output_file.h"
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
    "Usage: quorvantix-atlas [--galaxy N] [--format csv|json|svg|routes|routes-json]\n"
    "                        [--from NAME] [--range LY] [-o FILE] [--help] [--version]\n";

constexpr char HELP[] =
    "The galaxies of Quorvantix as data, as star charts and as trade routes.\n"
    "\n"
    "  --galaxy N     the galaxy, 1 to 8 (default 1)\n"
    "  --format F     csv (default), json: every system with its report, description\n"
    "                 and price ranges; svg: a star chart; routes: the goods worth\n"
    "                 carrying from the --from system to each system in range, as a\n"
    "                 table; routes-json: the same as JSON\n"
    "  --from NAME    the system distances and routes start from, named as the game's\n"
    "                 info command takes it (default: the start system, Lave)\n"
    "  --range LY     how far routes and the chart reach (default 7.0, a full tank)\n"
    "  -o FILE        write to FILE instead of standard output\n"
    "  --help, --version\n"
    "\n"
    "The manual: man 6 quorvantix-atlas\n";

constexpr std::uint16_t START_SYSTEM = 7;  // where a game starts, and the atlas by default

struct Settings {
    std::uint16_t galaxy = 1;
    std::string format = "csv";
    std::optional<std::string> from;
    std::uint16_t range = 70;  // tenths of a light year
    std::optional<std::string> output;
};

// Refuses an argument: one line naming it, and the usage.
int refuse(const std::string& why) {
    std::fprintf(stderr, "quorvantix-atlas: %s\n%s", why.c_str(), USAGE);
    return 2;
}

// A range in light years, as the fuel command reads them: tenths, rounded down.
std::optional<std::uint16_t> range_tenths(const char* text) {
    char* end = nullptr;
    errno = 0;
    const double ly = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(ly) || ly < 0) return {};
    if (ly > 6553.5) return 65535;
    return static_cast<std::uint16_t>(std::floor(ly * 10.0 + 1e-9));
}

// The settings, or the exit status when the command line is the whole answer.
std::optional<int> read_settings(int argc, char** argv, Settings& s) {
    const option options[] = {
        {"galaxy", required_argument, nullptr, 'g'}, {"format", required_argument, nullptr, 'f'},
        {"from", required_argument, nullptr, 'F'},   {"range", required_argument, nullptr, 'r'},
        {"output", required_argument, nullptr, 'o'}, {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'v'},      {nullptr, 0, nullptr, 0},
    };
    opterr = 0;  // the atlas words its own messages
    for (;;) {
        const int c = getopt_long(argc, argv, ":o:", options, nullptr);
        if (c == -1) break;
        switch (c) {
            case 'g': {
                const std::string n = optarg;
                if (n.size() != 1 || n[0] < '1' || n[0] > '8')
                    return refuse("galaxy '" + n + "' is not 1 to 8");
                s.galaxy = static_cast<std::uint16_t>(n[0] - '0');
                break;
            }
            case 'f': {
                const std::string f = optarg;
                if (f != "csv" && f != "json" && f != "svg" && f != "routes" && f != "routes-json")
                    return refuse("unknown format '" + f + "'");
                s.format = f;
                break;
            }
            case 'F':
                s.from = optarg;
                break;
            case 'r': {
                const std::optional<std::uint16_t> r = range_tenths(optarg);
                if (!r) return refuse(std::string("range '") + optarg + "' is not a distance");
                s.range = *r;
                break;
            }
            case 'o':
                s.output = optarg;
                break;
            case 'h':
                std::fputs(USAGE, stdout);
                std::fputs(HELP, stdout);
                return answered();
            case 'v':
                std::fputs("quorvantix-atlas " QV_VERSION "\n", stdout);
                return answered();
            case ':':
                return refuse(std::string("'") + argv[optind - 1] + "' needs a value");
            default:
                return refuse(std::string("unrecognised argument '") + argv[optind - 1] + "'");
        }
    }
    if (optind < argc) return refuse(std::string("unrecognised argument '") + argv[optind] + "'");
    return std::nullopt;
}

bool write_all(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t done = ::write(fd, data, left);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += done;
        left -= static_cast<std::size_t>(done);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    if (const std::optional<int> status = read_settings(argc, argv, s)) return *status;

    const Galaxy& galaxy = generate_galaxy(s.galaxy);
    std::uint16_t home = START_SYSTEM;
    if (s.from) {
        const int found = find_named_system(galaxy, s.from->c_str(), START_SYSTEM);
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
        chart.range = s.range;
        text = star_chart_svg(galaxy, s.galaxy, chart);
    } else {
        const Atlas atlas = build_atlas(s.galaxy, home);
        if (s.format == "csv") {
            text = atlas_csv(atlas);
        } else if (s.format == "json") {
            text = atlas_json(atlas);
        } else if (s.format == "routes") {
            text = routes_table(atlas, s.range);
        } else {
            text = routes_json(atlas, s.range);
        }
    }

    if (s.output) {
        const std::string failure = write_output_file(*s.output, text);
        if (failure.empty()) return 0;
        std::fprintf(stderr, "quorvantix-atlas: %s\n", failure.c_str());
        return 1;
    }
    if (!write_all(STDOUT_FILENO, text)) {
        std::fprintf(stderr, "quorvantix-atlas: write error: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
