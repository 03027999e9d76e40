// The goods of a rule input with their limits, and a purchase of counts of them.
#include "planner/rule/items.h"

#include "ship/hold.h"

std::int64_t unit_gain(const RuleInput& in, std::uint16_t g) {
    return std::int64_t{in.there.value[g]} - std::int64_t{FLUCTUATIONS} * in.price[g];
}

// `m` units, or as many as `left` pays for at `per_unit` each when that is fewer. Most limits
// are far from binding, so the product is tried before the division.
std::int64_t cut_to(std::int64_t m, std::int64_t left, std::int64_t per_unit) {
    if (per_unit <= 0 || left == NO_LIMIT || m * per_unit <= left) return m;
    return left <= 0 ? 0 : left / per_unit;
}

// The units of good g that every limit of `in` allows alone.
std::int64_t allowed_alone(const RuleInput& in, std::uint16_t g) {
    const std::int64_t price = in.price[g];
    if (price == 0 || in.most[g] == 0 || unit_gain(in, g) <= 0) return 0;
    std::int64_t m = std::min<std::int64_t>(in.most[g], in.there.takes[g]);
    if (takes_hold_room(g)) m = std::min<std::int64_t>(m, in.hold);
    m = cut_to(m, in.budget, price);
    m = cut_to(m, std::max<std::int64_t>(in.risk, 0),
               std::max<std::int64_t>(0, price - in.there.lowest[g]));
    m = cut_to(m, std::max<std::int64_t>(in.room, 0),
               std::max<std::int64_t>(0, in.there.highest[g] - price));
    return std::max<std::int64_t>(m, 0);
}

// The goods of a canonical input, each with its own limit.
int earning_items(const RuleInput& in, Item (&items)[GOODS_COUNT]) {
    int n = 0;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        if (in.most[g] == 0) continue;
        Item it{};
        it.good = g;
        it.gain = unit_gain(in, g);
        it.price = in.price[g];
        it.tonne = takes_hold_room(g) ? 1 : 0;
        it.loss =
            in.risk == NO_LIMIT ? 0 : std::max<std::int64_t>(0, it.price - in.there.lowest[g]);
        it.upside =
            in.room == NO_LIMIT ? 0 : std::max<std::int64_t>(0, in.there.highest[g] - it.price);
        it.most = in.most[g];
        it.gain_r = static_cast<double>(it.gain);
        it.price_r = static_cast<double>(it.price);
        it.loss_r = static_cast<double>(it.loss);
        it.most_r = static_cast<double>(it.most);
        it.per_price = 1.0 / it.price_r;
        it.per_loss = it.loss == 0 ? 0.0 : 1.0 / it.loss_r;
        it.net = it.gain_r;
        items[n++] = it;
    }
    return n;
}

Purchase purchase_of(const RuleInput& in, const std::array<std::int64_t, GOODS_COUNT>& counts) {
    Purchase p;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        if (counts[g] == 0) continue;
        p.count[g] = static_cast<std::uint16_t>(counts[g]);
        p.cost += counts[g] * in.price[g];
        p.gain += counts[g] * unit_gain(in, g);
    }
    p.tonnes = tonnes_of(p.count);
    return p;
}
