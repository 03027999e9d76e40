// The search for the run with the highest forecast mean among the runs of a shape.
#pragma once

#include <cstdint>

#include "planner/plan/forecast.h"
#include "planner/run/run.h"
#include "planner/travel/travel_map.h"

struct SearchOptions {
    std::uint16_t beam = 4;              // partial runs kept at each stop and system
    std::uint16_t finalists = 32;        // runs of the highest estimate, compared by the rule
    std::uint64_t trial_samples = 1024;  // arrivals they are compared on, when not exactly
    std::uint64_t trial_seed = 0x7E57C0A1ull;
};

// Every run of the shape from `start`, estimated stop by stop: the cash after each stop is
// carried as one number, each leg adding what the greedy form of the rule earns on the mean
// over the markets at its stop (read from a table over the budget), less its fuel. For each
// stop and system the `beam` partial runs of the most estimated cash are kept, which more
// cash never makes worse (at the last stop of a loop, `finalists` of them, since it ends at
// one system). The `finalists` runs of the highest estimate are then compared by the rule
// itself, exactly for up to two stops and otherwise on the same sampled arrivals. With one
// stop, every run is a finalist.
PlannedRun plan_run(const TravelMap& map, const Start& start, const Shape& shape,
                    const SearchOptions& options = {});
