// The trade routes from a system for one ship: what each good earns a unit, and what it earns
// in all for this cash, hold and tank, with the stock on offer, the way there and its fuel.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "market/market.h"
#include "planner/travel/travel_map.h"
#include "shell/new_game.h"
#include "ship/ship.h"

struct ShipRoute {
    std::uint16_t to = 0;
    std::uint16_t good = 0;
    std::uint16_t distance = 0;  // tenths of a light year, straight there
    // The way there: the jumps of the shortest chain, each within a full tank, or when none
    // reaches, the sneaks; and the tenths of a light year the jumps burn.
    std::uint16_t jumps = 0;
    std::uint16_t sneaks = 0;
    std::uint16_t fuel_distance = 0;
    bool hidden = false;  // its name typed here finds another system
    // Per unit, in tenths: the price here (its range, or the one price of a known market) and
    // there, and what a unit earns at worst, on the mean (rounded toward zero) and at best.
    std::uint16_t buy_low = 0, buy_high = 0, sell_low = 0, sell_high = 0;
    std::int32_t worst = 0, mean = 0, best = 0;
    std::uint16_t stock_low = 0, stock_high = 0;  // units on offer here
    // For the ship, on the mean over the markets here: the units its cash (less the fuel it
    // must buy), its hold and the stock allow, and what they earn less the fuel burnt, tenths.
    double units = 0;
    double total = 0;
};

struct ShipRouteOptions {
    std::uint16_t range = TANK_SIZE;     // tenths of a light year: the systems listed
    std::int32_t cash = NEW_GAME_CASH;   // tenths of a credit
    std::uint16_t hold = NEW_GAME_HOLD;  // free tonnes
    std::uint16_t tank = NEW_GAME_FUEL;  // tenths of a light year
    std::optional<Market> here;          // the market found at home; unknown (all 256) when empty
};

// Every good on offer at `home` whose mean price is higher at a system within the range:
// the most total first, then the best mean margin. `jumps` and `sneaks` are the travel maps
// of the galaxy without and with sneaks.
std::vector<ShipRoute> ship_routes(const TravelMap& jumps, const TravelMap& sneaks,
                                   std::uint16_t home, const ShipRouteOptions& options);
