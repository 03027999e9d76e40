// The atlas program: its options, then one galaxy as CSV, JSON, a star chart, the trade
// routes for a ship, or a planned run.
#include "atlas_main.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "arguments/option_scan.h"
#include "arguments/text.h"
#include "chart/star_chart.h"
#include "formats/formats.h"
#include "galaxy/galaxy.h"
#include "io/output.h"
#include "lines/lines_file.h"
#include "options.h"
#include "output_file.h"
#include "planner/report/report.h"
#include "rows/atlas.h"
#include "shell/new_game.h"

namespace {

constexpr char HELP_START[] =
    "The galaxies of Quorvantix as data, star charts, trade routes and planned runs.\n"
    "\n";
constexpr char HELP_END[] =
    "\n"
    "The manual: man 6 quorvantix-atlas\n";

// Refuses an argument: one line naming it, and the usage.
int refuse(const std::string& why) {
    std::fprintf(stderr, "quorvantix-atlas: %s\n%s", why.c_str(), usage_text().c_str());
    return 2;
}

// The settings of a document, or the exit status when the command line is the whole answer.
std::optional<int> document_settings(int argc, char** argv, Settings& s) {
    CommandLine line = read_command_line(argc, argv);
    switch (line.ask) {
        case CommandLine::Ask::Help:
            std::fputs((usage_text() + HELP_START + option_list() + HELP_END).c_str(), stdout);
            return answered("quorvantix-atlas");
        case CommandLine::Ask::Version:
            std::fputs("quorvantix-atlas " QV_VERSION "\n", stdout);
            return answered("quorvantix-atlas");
        case CommandLine::Ask::Refusal:
            return refuse(line.refusal);
        case CommandLine::Ask::Document:
            break;
    }
    s = std::move(line.settings);
    Shape shape;
    shape.stops =
        static_cast<std::uint16_t>(std::min<std::uint64_t>(s.number(opt("stops")), UINT16_MAX));
    shape.loop = s.given(opt("loop"));
    if (const std::string why = shape_refusal(shape); !why.empty()) return refuse(why);
    return std::nullopt;
}

// At a terminal, a check that takes longer than a second says on standard error how far it
// has come, on one line written over, and clears it at the end; elsewhere it says nothing.
class CheckProgress {
  public:
    CheckProgress() : shown_(::isatty(STDERR_FILENO) == 1) {}
    void operator()(std::uint64_t done, std::uint64_t plays) {
        if (!shown_) return;
        if (done == plays) {
            if (written_) std::fputs("\r\033[K", stderr);
            return;
        }
        if (std::chrono::steady_clock::now() - began_ < std::chrono::seconds(1)) return;
        std::fprintf(stderr, "\rquorvantix-atlas: checking, %llu of %llu plays",
                     static_cast<unsigned long long>(done), static_cast<unsigned long long>(plays));
        written_ = true;
    }

  private:
    bool shown_;
    bool written_ = false;
    std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
};

// The same for an exact search that takes longer than a second: the stop it is at and the
// states it has left behind there.
class SearchProgressLine {
  public:
    SearchProgressLine() : shown_(::isatty(STDERR_FILENO) == 1) {}
    void operator()(std::uint16_t stop, std::uint16_t stops, std::size_t done, std::size_t states) {
        if (!shown_) return;
        if (stop == stops) {
            if (written_) std::fputs("\r\033[K", stderr);
            written_ = false;
            return;
        }
        if (std::chrono::steady_clock::now() - began_ < std::chrono::seconds(1)) return;
        std::fprintf(stderr, "\rquorvantix-atlas: searching, stop %u of %u, %zu of %zu states",
                     unsigned{stop} + 1, unsigned{stops}, done, states);
        written_ = true;
    }

  private:
    bool shown_;
    bool written_ = false;
    std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
};

// A run's request from the settings and, with --after, the game its lines leave; or the exit
// status of a refusal.
std::optional<int> run_request(const Settings& s, std::uint16_t home, const AtlasLimits& limits,
                               const std::optional<Game>& after, RunRequest& q) {
    const auto galaxy = static_cast<std::uint16_t>(s.number(opt("galaxy")));
    const auto cash = static_cast<std::int32_t>(s.number(opt("credits")));
    const auto hold = static_cast<std::uint16_t>(s.number(opt("hold")));
    const auto fuel = static_cast<std::uint16_t>(s.number(opt("fuel")));
    const auto fluctuation = static_cast<std::uint8_t>(s.number(opt("fluctuation")));
    const bool exact = s.given(opt("exact"));
    if (exact && !after) {
        // Without a game's lines, only a new game's arrivals are known in advance.
        if (galaxy != NEW_GAME_GALAXY)
            return refuse("--exact plans from a new game: galaxy 1, not " + std::to_string(galaxy));
        if (home != NEW_GAME_SYSTEM)
            return refuse("--exact plans from a new game: from LAVE, not '" +
                          shown(*s.text(opt("from"))) + "'");
        if (cash != NEW_GAME_CASH) return refuse("--exact plans from a new game: 100.0 credits");
        if (hold != NEW_GAME_HOLD) return refuse("--exact plans from a new game: a hold of 20 t");
        if (fuel != NEW_GAME_FUEL) return refuse("--exact plans from a new game: 7.0 LY of fuel");
        if (fluctuation != NEW_GAME_FLUCTUATION)
            return refuse("--exact plans from a new game: its market is of fluctuation 0");
    }
    q.own_generator = s.text(opt("generator")).value_or("native") == "own";
    if (after) {
        q.after = after;
        q.start = start_of_game(*after);
        q.fluctuation.reset();  // the market the game shows there, bought from or not
    } else if (exact) {
        q.start = new_game_start(q.own_generator);
    } else {
        q.start = start_at(galaxy, home, cash, hold, fuel, fluctuation);
        q.fluctuation = fluctuation;
    }
    q.shape.stops = static_cast<std::uint16_t>(
        std::min<std::uint64_t>(s.number(opt("stops")), limits.most_stops));
    q.shape.loop = s.given(opt("loop"));
    q.shape.sneak = s.given(opt("sneak"));
    q.shape.detours = static_cast<std::uint16_t>(std::min<std::uint64_t>(
        s.number_or(opt("detours"), DEFAULT_DETOURS[q.shape.stops]), limits.most_detours));
    q.exact = exact;
    q.check_plays = std::min(s.number_or(opt("check"), 0), limits.most_check_plays);
    q.check_seed = s.number(opt("seed"));
    return std::nullopt;
}

// Where a document is drawn from: the galaxy, the home system, and with --after the game its
// lines leave (its galaxy, its system, its ship).
struct Place {
    std::optional<Game> after;
    std::uint16_t galaxy_number = NEW_GAME_GALAXY;
    std::uint16_t home = NEW_GAME_SYSTEM;
};

// The place the settings name, or the exit status of a refusal or of an unreadable file.
std::optional<int> place_of(const Settings& s, Place& place) {
    if (const std::optional<std::string> file = s.text(opt("after"))) {
        LinesFile lines(*file);
        const LinesPlayed played = lines.play(place.after.emplace());
        if (played == LinesPlayed::Unreadable) {
            std::fprintf(stderr, "quorvantix-atlas: %s\n", lines.refusal(played).c_str());
            return 1;
        }
        if (played != LinesPlayed::Playing) return refuse(lines.refusal(played));
    }
    const std::optional<Game>& after = place.after;
    place.galaxy_number = after ? static_cast<std::uint16_t>(after->galaxy_number)
                                : static_cast<std::uint16_t>(s.number(opt("galaxy")));
    place.home = after ? after->dock.current_system : NEW_GAME_SYSTEM;
    if (const std::optional<std::string> from = s.text(opt("from"))) {
        const int found =
            find_from_system(generate_galaxy(place.galaxy_number), *from, NEW_GAME_SYSTEM);
        if (found < 0)
            return refuse("no system in galaxy " + std::to_string(place.galaxy_number) +
                          " is called '" + shown(*from) + "'");
        place.home = static_cast<std::uint16_t>(found);
    }
    return std::nullopt;
}

// The ship the routes are for: the game's as it stands, at the market it shows, or the one the
// settings give.
ShipRouteOptions route_options(const Settings& s, const Place& place) {
    ShipRouteOptions options;
    options.range = static_cast<std::uint16_t>(s.number(opt("range")));
    if (const std::optional<Game>& after = place.after) {
        options.cash = after->ship.cash;
        options.hold = after->ship.holdspace;
        options.tank = after->ship.fuel;
        options.here = after->dock.current_market;
        return options;
    }
    options.cash = static_cast<std::int32_t>(s.number(opt("credits")));
    options.hold = static_cast<std::uint16_t>(s.number(opt("hold")));
    options.tank = static_cast<std::uint16_t>(s.number(opt("fuel")));
    if (s.given(opt("fluctuation"))) {
        const auto fluctuation = static_cast<std::uint8_t>(s.number(opt("fluctuation")));
        options.here = start_at(place.galaxy_number, place.home, 0, 0, 0, fluctuation).market;
    }
    return options;
}

// A run planned and written, its progress shown at a terminal; or the exit status of a refusal.
std::optional<int> run_document(const Settings& s, const Place& place, const AtlasLimits& limits,
                                std::string& text) {
    RunRequest request;
    if (const std::optional<int> status = run_request(s, place.home, limits, place.after, request))
        return *status;
    CheckProgress progress;
    request.progress = [&progress](std::uint64_t done, std::uint64_t plays) {
        progress(done, plays);
    };
    SearchProgressLine searching;
    request.search_progress = [&searching](std::uint16_t stop, std::uint16_t stops,
                                           std::size_t done, std::size_t states) {
        searching(stop, stops, done, states);
    };
    const RunReport report = plan_report(request);
    text = s.format() == RUN ? run_table(report) : run_json(report);
    return std::nullopt;
}

// The document written where -o names, or to standard output: the exit status.
int write_document(const Settings& s, const std::string& text) {
    // A file-size limit is then a failed write, with its message, as a full disk is.
    std::signal(SIGXFSZ, SIG_IGN);
    if (const std::optional<std::string> output = s.text(opt("output"))) {
        const std::string failure = write_output_file(*output, text);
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

}  // namespace

int atlas_main(int argc, char** argv, const AtlasLimits& limits) {
    Settings s;
    if (const std::optional<int> status = document_settings(argc, argv, s)) return *status;
    Place place;
    if (const std::optional<int> status = place_of(s, place)) return *status;
    const Galaxy& galaxy = generate_galaxy(place.galaxy_number);
    const Format format = s.format();
    std::string text;
    if (format == SVG) {
        ChartOptions chart;
        chart.mark_home = s.given(opt("from"));
        chart.home = place.home;
        chart.range = static_cast<std::uint16_t>(s.number(opt("range")));
        text = star_chart_svg(galaxy, place.galaxy_number, chart);
    } else if (format == ROUTES || format == ROUTES_JSON) {
        const ShipRouteOptions options = route_options(s, place);
        text = format == ROUTES ? routes_table(galaxy, place.galaxy_number, place.home, options)
                                : routes_json(galaxy, place.galaxy_number, place.home, options);
    } else if (format == RUN || format == RUN_JSON) {
        if (const std::optional<int> status = run_document(s, place, limits, text)) return *status;
    } else {
        const Atlas atlas = build_atlas(place.galaxy_number, place.home);
        text = format == CSV ? atlas_csv(atlas) : atlas_json(atlas);
    }
    return write_document(s, text);
}
