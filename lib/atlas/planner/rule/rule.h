// The buying rule: at a dock, the cargo to carry to the next stop. It is one function of one
// input, so that the searches, the forecast and the check all ask it the same question, and
// every cache of its answers keys on that input and nothing else.
#pragma once

#include <array>
#include <cstdint>

#include "market/commodities.h"
#include "planner/records/cargo.h"
#include "planner/records/markets.h"

// A limit that binds nothing.
inline constexpr std::int64_t NO_LIMIT = INT64_MAX;

// Everything the rule decides from: a cache of its answers keys on the whole of it.
struct RuleInput {
    std::int64_t budget = 0;  // tenths: the cash less the next leg's fuel
    // Tenths the cargo's sale at the next stop may bring in above its cost before the cash
    // would pass the game's top, where the game cuts a sale short.
    std::int64_t room = NO_LIMIT;
    // Tenths the cargo may lose at its worst sale: the cash there must still pay the fuel of
    // the legs after it, whatever the prices.
    std::int64_t risk = NO_LIMIT;
    std::array<std::uint16_t, GOODS_COUNT> price{};  // here, tenths a unit
    // Units of each good the ship may take: the stock here (once its cargo is sold), within
    // what its own cargo counter and the market there take.
    std::array<std::uint16_t, GOODS_COUNT> most{};
    SaleValues there;
    std::uint16_t hold = 0;  // free tonnes
    bool operator==(const RuleInput&) const = default;
};

// The order of cargos, the first best: the most gain; then, of cargos that earn the same, more
// of the earlier good in the market's order (more Food, else more Textiles, and so on). Two
// different cargos are never equal in it.
bool goes_before(const Purchase& a, const Purchase& b);

// The rule: of every cargo of goods that earn at the next stop (whose value there is above
// their price here) within the budget, the free hold, the units allowed, the risk and the
// room, the first in that order. Nothing when nothing earns. Near the cash's top, where the
// room binds (the whole stock of what earns could fetch more above its cost than the cash has
// below the top), the greedy cargo below instead: a cargo that fills the room exactly is a
// sum of many that would take long to search, and the greedy one keeps within it.
Purchase choose_cargo(const RuleInput& input);

// A cheaper form for the search's estimates: the good that earns the most in all, as much of
// it as the limits allow, then again with what is left. It never earns more than the rule.
Purchase greedy_cargo(const RuleInput& input);

// No cargo the rule may choose earns more than this, in the units of SaleValues: the least of
// two relaxed fillings, of the budget and of the hold, each taking its last good in part.
std::int64_t cargo_bound(const RuleInput& input);

// The same question asked plainly: the goods that earn nothing dropped, each good's units cut
// to what every limit allows it alone, and every limit lowered to the most that the allowed
// units could use (the risk and the room to NO_LIMIT when they cannot bind). The rule gives
// the same cargo for it; inputs that differ only in limits that cannot bind become one.
RuleInput canonical(const RuleInput& input);
