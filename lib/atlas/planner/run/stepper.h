// A stop's steps, in the order a player carries them out: the sales of what is aboard; then,
// unless the run ends there, the fuel for the leg's first hop, the purchase, and each hop with
// the fuel for it before it. The lines printed for a run and the run played through the game
// both walk a stop by these two functions, so what is printed is what is played.
#pragma once

#include <cstdint>
#include <vector>

#include "market/commodities.h"
#include "planner/records/cargo.h"
#include "planner/run/run.h"
#include "planner/travel/travel_map.h"

struct Step {
    enum class Kind : std::uint8_t { Sell, Fuel, Buy, Hop };
    Kind kind = Kind::Sell;
    std::uint16_t good = 0;   // sold or bought
    std::uint16_t count = 0;  // units sold or bought, or tenths of a light year of fuel
    Hop hop{};                // flown
};

// Each good aboard sold, in the market's order.
template <typename Visit>
void walk_sales(const Purchase& aboard, Visit&& visit) {
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        if (aboard.count[g] != 0) visit(Step{Step::Kind::Sell, g, aboard.count[g], {}});
    }
}

// Leaving on `leg` with `bought`, buying `fuel_bought[h]` tenths before hop h (none for 0):
// the first hop's fuel before the purchase, so that the cash the purchase leaves is what the
// rule counted on.
template <typename Visit>
void walk_departure(const Purchase& bought, const Leg& leg,
                    const std::vector<std::uint16_t>& fuel_bought, Visit&& visit) {
    for (std::size_t h = 0; h < leg.hops.size(); ++h) {
        if (fuel_bought[h] != 0) visit(Step{Step::Kind::Fuel, 0, fuel_bought[h], {}});
        if (h == 0) {
            for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
                if (bought.count[g] != 0) visit(Step{Step::Kind::Buy, g, bought.count[g], {}});
            }
        }
        visit(Step{Step::Kind::Hop, 0, 0, leg.hops[h]});
    }
}

// A run with these purchases (`bought[k]` at stop k, but the last), stop by stop from the
// start to stop `through`: at each, what the purchase before it (at the start, the ship's own
// cargo) left aboard is sold, or where its market is known (the start, and every stop of an
// exact run) what the sale there takes, then it leaves,
// but at `through`, where the walk ends with the sales. `stop(k)` is called as stop k begins.
template <typename Stop, typename Visit>
void walk_run(const PlannedRun& run, const std::vector<Purchase>& bought, std::uint16_t through,
              Stop&& stop, Visit&& visit) {
    Purchase aboard = cargo_of(run.start.ship);
    for (std::uint16_t k = 0; k <= through; ++k) {
        stop(k);
        walk_sales(k < run.sold.size() ? run.sold[k] : aboard, visit);
        if (k == through) break;
        walk_departure(bought[k], run.legs[k], run.fuel.bought[k], visit);
        aboard = bought[k];
    }
}
