// The buying rule of a run: at the dock, the cargo that earns the most at the next stop, as
// far as cash, free hold, stock and the fuel still to pay allow.
#pragma once

#include <array>
#include <cstdint>

#include "galaxy/star_system.h"
#include "market/commodities.h"
#include "market/market.h"

// What each good fetches at the next stop, as the rule counts it: 256 times the mean price
// over the 256 fluctuations there (or 256 times the price, when the market is known), and the
// lowest price it can fetch.
struct SaleValues {
    std::array<std::int64_t, GOODS_COUNT> value{};    // 1/256 of a tenth of a credit a unit
    std::array<std::uint16_t, GOODS_COUNT> lowest{};  // tenths a unit
};

// The market of an unknown arrival at a system of this economy.
SaleValues mean_sale_values(std::uint16_t economy);
// A market seen, or known in advance.
SaleValues known_sale_values(const Market& market);

// What the rule may spend and carry.
struct BuyLimits {
    std::int32_t budget = 0;  // tenths of a credit: the cash less the next leg's fuel
    std::uint16_t hold = 0;   // free tonnes
    // Tenths that may be lost to a worst sale at the next stop: the cash at the next stop must
    // still pay the fuel of the rest of the run, whatever the prices there.
    std::int64_t risk = INT64_MAX;
};

// A cargo bought at one dock.
struct Purchase {
    std::array<std::uint16_t, GOODS_COUNT> count{};
    std::int32_t cost = 0;  // tenths of a credit
    std::int64_t gain = 0;  // what it earns at the next stop, in the units of SaleValues
    bool empty() const { return cost == 0; }
};

// The rule: of every cargo that the budget, the hold, the stock of `here` and the risk allow,
// the one whose sale at the next stop (by `there`) earns the most over its cost; nothing when
// nothing earns. Among cargos that earn the same, the one the search meets first (see the
// manual page) is kept, so that the choice is the same on every build.
Purchase choose_purchase(const Market& here, const SaleValues& there, const BuyLimits& limits);

// The limits with the risk dropped where no cargo of `here` that earns at `there` could lose
// that much: the same purchase, and a cheaper search for it.
BuyLimits binding_limits(const Market& here, const SaleValues& there, BuyLimits limits);

// No cargo within the limits earns more than this, in the units of SaleValues: the least of
// two relaxed fillings, of the budget and of the hold, each taking its last good in part.
std::int64_t purchase_bound(const Market& here, const SaleValues& there, const BuyLimits& limits);

// The same rule with a cheaper search: the good that earns the most in all, as much of it as
// the limits allow, then again with what is left. The search's estimate of a leg uses it.
Purchase choose_purchase_greedily(const Market& here, const SaleValues& there,
                                  const BuyLimits& limits);
