// Everything a planned run shows a player, gathered from the search, the forecast, the lines
// and the check: what the atlas writes as a table or as JSON, and what a page can draw.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "planner/exact_run.h"
#include "planner/forecast.h"
#include "planner/playing.h"
#include "planner/run.h"
#include "planner/search.h"

inline constexpr std::uint64_t DEFAULT_CHECK_PLAYS = 1000;
inline constexpr std::uint64_t DEFAULT_CHECK_SEED = 1;

struct RunRequest {
    Start start;
    Shape shape;
    std::uint8_t fluctuation = 0;   // of the start's market
    bool exact = false;             // from a new game, with every arrival known
    bool own_generator = false;     // with `exact`: after `rand`
    std::uint64_t check_plays = 0;  // 0: no check
    std::uint64_t check_seed = DEFAULT_CHECK_SEED;
    SearchOptions search;
};

struct ReportStop {
    std::uint16_t system = 0;
    Leg leg;                                 // the way here; no hops at the start
    std::uint16_t found_instead = 0;         // when the leg is hidden: what its name finds
    std::vector<std::uint16_t> fuel_bought;  // before each hop of the leg, tenths of a LY
    Figures cash;                            // once sold here (one value with `exact`)
    BuyingOutlook buying;                    // over the arrivals: nothing at the last stop
    Purchase bought;                         // the likeliest purchase (the one, with `exact`)
    std::vector<std::string> lines;          // to type here, for that purchase
    std::uint16_t arrival = 0;               // with `exact`: the arrival that finds this market
    std::uint8_t fluctuation = 0;            // with `exact`: its fluctuation
};

struct RunReport {
    RunRequest request;
    bool found = false;              // false: nothing in reach, or no leg whose fuel the cash pays
    std::vector<ReportStop> stops;   // the start, then each stop
    Forecast forecast;               // without `exact`
    Plan plan;                       // how the search went, without `exact`
    std::vector<std::string> lines;  // with `exact`: every line from a new game
    std::int32_t end_cash = 0;       // with `exact`
    std::optional<PlayedFigures> check;
};

// Plans the run asked for on the galaxy of its start, forecasts it, writes its lines and, when
// asked, plays it.
RunReport plan_report(const RunRequest& request);
