// The buying rule: its order, its canonical question, its greedy form and its bound, and the
// choice among the searches for its cargo.
#include "planner/rule/rule.h"

#include <algorithm>
#include <cmath>

#include "planner/rule/branch_and_bound.h"
#include "planner/rule/items.h"
#include "trade/trading.h"

namespace {

// The greedy filling: the good that earns most in all, as much as allowed, then the next; of
// goods that earn as much in all, the earlier.
std::array<std::int64_t, GOODS_COUNT> greedy_counts(const Item* items, int n, const RuleInput& in) {
    std::array<std::int64_t, GOODS_COUNT> counts{};
    Left left{in.budget, in.hold, in.risk, in.room};
    bool taken[GOODS_COUNT] = {};
    for (;;) {
        int pick = -1;
        std::int64_t pick_units = 0, pick_total = 0;
        for (int i = 0; i < n; ++i) {
            if (taken[i]) continue;
            const std::int64_t m = most_of(items[i], left);
            if (m > 0 && m * items[i].gain > pick_total) {
                pick = i;
                pick_units = m;
                pick_total = m * items[i].gain;
            }
        }
        if (pick < 0) return counts;
        const Item& it = items[pick];
        taken[pick] = true;
        counts[it.good] = pick_units;
        left.budget -= pick_units * it.price;
        left.hold -= pick_units * it.tonne;
        if (left.risk != NO_LIMIT) left.risk -= pick_units * it.loss;
        if (left.room != NO_LIMIT) left.room -= pick_units * it.upside;
    }
}

// The cargo when only the hold limits it: every good that takes no room, as much as allowed,
// and the tonnes to the goods that earn most a tonne; of those that earn as much, the earlier
// first, which is the order's choice among cargos that earn as much.
std::array<std::int64_t, GOODS_COUNT> hold_counts(Item* items, int n, const RuleInput& in) {
    std::sort(items, items + n, [](const Item& a, const Item& b) {
        if (a.tonne != b.tonne) return a.tonne < b.tonne;
        if (a.gain != b.gain) return a.gain > b.gain;
        return a.good < b.good;
    });
    std::array<std::int64_t, GOODS_COUNT> counts{};
    std::int64_t hold = in.hold;
    for (int i = 0; i < n; ++i) {
        const std::int64_t m = items[i].tonne == 0 ? items[i].most : std::min(items[i].most, hold);
        counts[items[i].good] = m;
        hold -= m * items[i].tonne;
    }
    return counts;
}

}  // namespace

bool goes_before(const Purchase& a, const Purchase& b) {
    if (a.gain != b.gain) return a.gain > b.gain;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        if (a.count[g] != b.count[g]) return a.count[g] > b.count[g];
    }
    return false;
}

RuleInput canonical(const RuleInput& in) {
    RuleInput out;
    std::int64_t cost = 0, tonnes = 0, loss = 0, upside = 0;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        const std::int64_t m = allowed_alone(in, g);
        if (m == 0) continue;
        const std::int64_t price = in.price[g];
        out.price[g] = in.price[g];
        out.most[g] = static_cast<std::uint16_t>(m);
        out.there.value[g] = in.there.value[g];
        out.there.lowest[g] = in.there.lowest[g];
        out.there.highest[g] = in.there.highest[g];
        out.there.takes[g] = COUNTER_MAX;  // already within `most`
        cost += m * price;
        if (takes_hold_room(g)) tonnes += m;
        loss += m * std::max<std::int64_t>(0, price - in.there.lowest[g]);
        upside += m * std::max<std::int64_t>(0, in.there.highest[g] - price);
    }
    if (cost == 0) return RuleInput{};  // nothing to buy, whatever the limits
    out.budget = std::min(in.budget, cost);
    out.hold = static_cast<std::uint16_t>(std::min<std::int64_t>(in.hold, tonnes));
    const std::int64_t risk = std::max<std::int64_t>(in.risk, 0);
    const std::int64_t room = std::max<std::int64_t>(in.room, 0);
    out.risk = loss <= risk ? NO_LIMIT : risk;
    out.room = upside <= room ? NO_LIMIT : room;
    // What a limit that cannot bind would have read.
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        if (out.risk == NO_LIMIT) out.there.lowest[g] = 0;
        if (out.room == NO_LIMIT) out.there.highest[g] = 0;
    }
    return out;
}

Purchase choose_cargo(const RuleInput& asked) {
    const RuleInput in = canonical(asked);
    Item items[GOODS_COUNT];
    const int n = earning_items(in, items);
    if (n == 0) return {};
    // Near the cash's top, where the room binds, cargos that fill it exactly are many and
    // searching them all would take long: the greedy cargo, as the rule says.
    if (in.room != NO_LIMIT) return purchase_of(in, greedy_counts(items, n, in));
    // When the budget pays for every unit allowed and the risk does not bind, only the hold
    // limits the cargo, and its tonnes are alike.
    std::int64_t spent = 0;
    for (int i = 0; i < n; ++i)
        spent += items[i].most * items[i].price;
    if (spent <= in.budget && in.risk == NO_LIMIT)
        return purchase_of(in, hold_counts(items, n, in));
    // Otherwise the most any cargo earns, searched from the greedy cargo's gain up, then the
    // first cargo in the order that earns it.
    const Purchase greedy = purchase_of(in, greedy_counts(items, n, in));
    return purchase_of(in, searched_counts(items, n, in, greedy.gain - 1));
}

Purchase greedy_cargo(const RuleInput& asked) {
    const RuleInput in = canonical(asked);
    Item items[GOODS_COUNT];
    const int n = earning_items(in, items);
    if (n == 0) return {};
    return purchase_of(in, greedy_counts(items, n, in));
}

std::int64_t cargo_bound(const RuleInput& in) {
    // The budget, the hold and the units allowed alone, and nothing of the risk or the room:
    // fewer limits bound the cargo all the same, and the bound is asked for often.
    struct Good {
        std::int64_t gain, price, most;
        bool tonne;
    };
    Good goods[GOODS_COUNT];
    int n = 0;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        const std::int64_t gain = unit_gain(in, g);
        if (in.price[g] == 0 || in.most[g] == 0 || gain <= 0) continue;
        const bool tonne = takes_hold_room(g);
        std::int64_t most = std::min<std::int64_t>(in.most[g], in.there.takes[g]);
        if (tonne) most = std::min<std::int64_t>(most, in.hold);
        most = cut_to(most, in.budget, in.price[g]);
        if (most > 0) goods[n++] = {gain, in.price[g], most, tonne};
    }
    if (n == 0) return 0;
    // The budget: the goods by gain for their price, the last in part.
    std::sort(goods, goods + n,
              [](const Good& a, const Good& b) { return a.gain * b.price > b.gain * a.price; });
    double cash_fill = 0, budget = static_cast<double>(in.budget);
    for (int i = 0; i < n && budget > 0; ++i) {
        const double price = static_cast<double>(goods[i].price);
        const double take = std::min(static_cast<double>(goods[i].most), budget / price);
        cash_fill += take * static_cast<double>(goods[i].gain);
        budget -= take * price;
    }
    // The hold: the goods that take no room whole, then the tonnes by gain.
    std::sort(goods, goods + n, [](const Good& a, const Good& b) {
        if (a.tonne != b.tonne) return !a.tonne;
        return a.gain > b.gain;
    });
    std::int64_t hold_fill = 0, hold = in.hold;
    for (int i = 0; i < n; ++i) {
        std::int64_t m = goods[i].most;
        if (goods[i].tonne) {
            m = std::min(m, std::max<std::int64_t>(hold, 0));
            hold -= m;
        }
        hold_fill += m * goods[i].gain;
    }
    return std::min(static_cast<std::int64_t>(cash_fill * (1 + 1e-12) + 1), hold_fill);
}
