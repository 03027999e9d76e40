// A rule input's goods as the searches for a cargo see them: each good that earns, with the
// most units of it that every limit allows alone, and what a unit takes of each limit.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "market/commodities.h"
#include "planner/records/cargo.h"
#include "planner/rule/rule.h"

// A good that earns, with the most units of it the limits allow alone.
struct Item {
    std::uint16_t good;
    std::int64_t gain;    // a unit's
    std::int64_t price;   // tenths
    std::int64_t tonne;   // 1 for goods in tonnes, 0 for kilograms and grams
    std::int64_t loss;    // tenths a unit can lose at the worst sale
    std::int64_t upside;  // tenths a unit can fetch above its price at the best sale
    std::int64_t most;
    // The same as real numbers, for the relaxed fillings.
    double gain_r, price_r, loss_r, most_r;
    double per_price, per_loss;  // 1 / price, 1 / loss (0 for none): multiplied, not divided
    double net;                  // the gain less the hold's charge (see Search)
};

// What is left to spend, to fill, to risk and to bring in.
struct Left {
    std::int64_t budget, hold, risk, room;
};
struct LeftReal {
    double budget, hold, risk;
};
constexpr double UNLIMITED = 1e300;

// Units of `per_unit` that `left` pays for; no limit when a unit takes none of it.
inline std::int64_t units_within(std::int64_t left, std::int64_t per_unit) {
    if (per_unit <= 0 || left == NO_LIMIT) return NO_LIMIT;
    return left <= 0 ? 0 : left / per_unit;
}

// Units of `it` that what is left allows.
inline std::int64_t most_of(const Item& it, const Left& left) {
    std::int64_t m = std::min(it.most, units_within(left.budget, it.price));
    if (it.tonne != 0) m = std::min(m, std::max<std::int64_t>(left.hold, 0));
    m = std::min(m, units_within(left.risk, it.loss));
    return std::min(m, units_within(left.room, it.upside));
}

// The same as a real number of units: the relaxed fillings take goods in part, and so are
// concave in what is left.
inline double share_of(const Item& it, const LeftReal& left) {
    double m = std::min(it.most_r, left.budget * it.per_price);
    if (it.tonne != 0) m = std::min(m, left.hold);
    if (it.loss != 0) m = std::min(m, left.risk * it.per_loss);
    return m > 0 ? m : 0.0;
}

std::int64_t unit_gain(const RuleInput& in, std::uint16_t g);

// `m` units, or as many as `left` pays for at `per_unit` each when that is fewer. Most limits
// are far from binding, so the product is tried before the division.
std::int64_t cut_to(std::int64_t m, std::int64_t left, std::int64_t per_unit);

// The units of good g that every limit of `in` allows alone.
std::int64_t allowed_alone(const RuleInput& in, std::uint16_t g);

// The goods of a canonical input, each with its own limit.
int earning_items(const RuleInput& in, Item (&items)[GOODS_COUNT]);

// The purchase of these counts, with its cost, gain and tonnes.
Purchase purchase_of(const RuleInput& in, const std::array<std::int64_t, GOODS_COUNT>& counts);
