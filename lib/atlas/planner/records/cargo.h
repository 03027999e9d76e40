// A cargo: the units of each good a ship carries or buys, what it cost and what it earns.
#pragma once

#include <array>
#include <cstdint>

#include "market/commodities.h"
#include "planner/records/markets.h"
#include "ship/ship.h"

// A cargo bought at one dock.
struct Purchase {
    std::array<std::uint16_t, GOODS_COUNT> count{};
    std::int64_t cost = 0;  // tenths of a credit
    std::int64_t gain = 0;  // its value there less its cost, in the units of SaleValues
    std::int64_t tonnes = 0;
    bool empty() const { return cost == 0; }
    bool operator==(const Purchase&) const = default;
};

// What a ship's cargo is as a purchase: its counts, tonnes and cost (none).
Purchase cargo_of(const Ship& ship);

// The value of a cargo on the mean over the markets an unknown arrival may find, in tenths.
double mean_sale(const Purchase& cargo, const SaleValues& there);
