// Everything a planned run shows a player, gathered once from the one planned run, its
// forecast, its lines and its check: what the atlas writes as a table or as JSON, and what a
// page can draw.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "planner/plan/exact_run.h"
#include "planner/plan/forecast.h"
#include "planner/run/run.h"
#include "planner/search/playing.h"
#include "planner/search/search.h"
#include "planner/travel/travel_map.h"
#include "shell/game.h"

inline constexpr std::uint64_t DEFAULT_CHECK_PLAYS = 1000;
inline constexpr std::uint64_t MOST_CHECK_PLAYS = 1000000;
inline constexpr std::uint64_t DEFAULT_CHECK_SEED = 1;

struct RunRequest {
    Start start;
    Shape shape;
    // The fluctuation of the start's market, when the start is a ship put there (not a game
    // played to that point, whose market may have been bought from since).
    std::optional<std::uint8_t> fluctuation = 0;
    bool exact = false;  // every arrival known: from a new game, or from `after`
    // From a new game, for an exact run: the game's own generator, typed `rand` first.
    bool own_generator = false;
    // The game as a file of its lines left it: the start is where it stands, and the lines
    // play on from it.
    std::optional<Game> after;
    std::uint64_t check_plays = 0;  // 0: no check
    std::uint64_t check_seed = DEFAULT_CHECK_SEED;
    SearchOptions search;
    Progress progress;               // of a check
    SearchProgress search_progress;  // of an exact search
};

// What the report adds to a stop of the planned run.
struct ReportStop {
    std::uint16_t found_instead = 0;  // when the leg here is hidden: what its name finds
    Figures cash;                     // once sold here (one value for an exact run)
    BuyingOutlook buying;             // over the arrivals: nothing at the last stop
    Purchase bought;                  // the likeliest purchase (the one, for an exact run)
    std::vector<std::string> lines;   // to type here: none after a forecast's plan_again_at
};

struct RunReport {
    RunRequest request;
    PlannedRun run;
    Forecast forecast;
    std::vector<ReportStop> stops;  // the start, then each stop
    // Every line to type, one a line: for an exact run, the whole run from the game as it
    // stands (`rand` first from a new game for the own generator); otherwise up to and with
    // the sales at the first stop whose market is not known, where the player plans again.
    std::vector<std::string> lines;
    // A forecast's stop where its lines end and a plan is made again, from the market found
    // there: the first stop after the start, when the run goes on from it. Nothing for an
    // exact run, whose every market is known, or a run of one stop.
    std::optional<std::uint16_t> plan_again_at;
    std::optional<PlayedFigures> check;
    bool found() const { return run.found; }
};

// The start of an exact run from a new game: Lave with a new game's ship and market, and the
// generators a new game has, or has after `rand`.
Start new_game_start(bool own_generator);

// Plans the run asked for on the galaxy of its start, forecasts it, writes its lines and, when
// asked, plays it; with `maps`, on the maps kept there.
RunReport plan_report(const RunRequest& request);
RunReport plan_report(const RunRequest& request, GalaxyMaps& maps);
