// The best run from a new game, where every arrival's market is known in advance: the game's
// set-up draws nothing and each arrival draws one value, whose low byte is its fluctuation.
#pragma once

#include <cstdint>
#include <vector>

#include "planner/purchase.h"
#include "planner/run.h"
#include "planner/travel_map.h"
#include "random/generators.h"

// The generators of a new game, with the native one selected or, after `rand`, the game's own.
Generators new_game_generators(bool own);

// The fluctuations of the first `count` arrivals from these generators, the first first.
std::vector<std::uint8_t> arrival_fluctuations(Generators generators, std::size_t count);

struct ExactRun {
    bool found = false;
    Run run;
    std::vector<Purchase> purchases;         // at the start and each stop but the last
    std::vector<std::int32_t> cash;          // once sold at the start and at each stop, tenths
    std::vector<std::uint16_t> arrival;      // the arrival each stop is reached on: 0 at the start
    std::vector<std::uint8_t> fluctuations;  // of every arrival of the run, the first first
    std::int32_t end_cash() const { return cash.back(); }
};

// The run of the shape from `start` (whose generators are `generators`) that ends with the
// most cash. Each leg goes by its fewest hops or by up to TravelMap::EXTRA_HOPS more, each the
// way that burns the least fuel for its number: a way round arrives later, on another draw,
// and so at another market. With every market known, more cash never hurts, so for each
// stop, system, number of arrivals and fuel in the tank only the most cash is kept: the search
// is exhaustive over those runs. Each purchase is the rule's with the next stop's known
// prices, which is the cargo that earns most there.
ExactRun plan_exact_run(const TravelMap& map, const Start& start, const Generators& generators,
                        const Shape& shape);
