// The buying rule: a small branch and bound over the goods that earn, with the greedy form
// beside it for the search's estimates.
#include "planner/purchase.h"

#include <algorithm>
#include <cmath>

#include "market/market_generation.h"

namespace {

constexpr int FLUCTUATIONS = 256;

// A good that earns, with how many of it could be bought alone.
struct Item {
    std::uint16_t good;
    std::int64_t gain;   // a unit's
    std::int64_t price;  // tenths
    std::int64_t room;   // 1 for goods in tonnes, 0 for kilograms and grams
    std::int64_t risk;   // tenths a unit can lose at the worst sale
    std::int64_t most;   // units: stock, budget, hold and risk each allow this many alone
    // The same as real numbers, for the relaxed fillings.
    double gain_r, price_r, risk_r, most_r;
    double per_price, per_risk;  // 1 / price, 1 / risk (0 for none): multiplied, not divided
    double net;                  // the gain less the hold's charge (see Search)
};

// Units of `per_unit` that `left` pays for; no limit when a unit takes none of it.
std::int64_t units_within(std::int64_t left, std::int64_t per_unit) {
    if (per_unit <= 0) return INT64_MAX;
    return left <= 0 ? 0 : left / per_unit;
}

// The goods worth buying here for `there`, each with its own limit.
int earning_items(const Market& here, const SaleValues& there, const BuyLimits& limits,
                  Item (&items)[GOODS_COUNT]) {
    int n = 0;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        const std::int64_t price = here.price[g];
        if (here.quantity[g] == 0 || price == 0) continue;
        const std::int64_t gain = there.value[g] - FLUCTUATIONS * price;
        if (gain <= 0) continue;
        Item it{};
        it.good = g;
        it.gain = gain;
        it.price = price;
        it.room = takes_hold_room(g) ? 1 : 0;
        it.risk = std::max<std::int64_t>(0, price - there.lowest[g]);
        it.most = here.quantity[g];
        it.most = std::min(it.most, units_within(limits.budget, price));
        if (it.room != 0) it.most = std::min<std::int64_t>(it.most, limits.hold);
        it.most = std::min(it.most, units_within(limits.risk, it.risk));
        it.gain_r = static_cast<double>(it.gain);
        it.price_r = static_cast<double>(it.price);
        it.risk_r = static_cast<double>(it.risk);
        it.most_r = static_cast<double>(it.most);
        it.per_price = 1.0 / it.price_r;
        it.per_risk = it.risk == 0 ? 0.0 : 1.0 / it.risk_r;
        it.net = it.gain_r;
        if (it.most > 0) items[n++] = it;
    }
    return n;
}

// What is left to spend, to fill and to risk.
struct Left {
    std::int64_t budget, hold, risk;
};
struct LeftReal {
    double budget, hold, risk;
};
constexpr double UNLIMITED = 1e300;

// Units of `it` that what is left allows.
std::int64_t most_of(const Item& it, const Left& left) {
    std::int64_t m = std::min(it.most, units_within(left.budget, it.price));
    if (it.room != 0) m = std::min(m, std::max<std::int64_t>(left.hold, 0));
    return std::min(m, units_within(left.risk, it.risk));
}

// The same as a real number of units: the relaxed fillings take goods in part, and so are
// concave in what is left.
double share_of(const Item& it, const LeftReal& left) {
    double m = std::min(it.most_r, left.budget * it.per_price);
    if (it.room != 0) m = std::min(m, left.hold);
    if (it.risk != 0) m = std::min(m, left.risk * it.per_risk);
    return m > 0 ? m : 0.0;
}

// Depth-first over the goods, each from as many as possible down to none, cut wherever the
// most that the rest could add cannot beat the best cargo found. The goods go in the order
// of the main bound: what they earn for their price once each tonne of hold is charged a
// price, set at the start so that the bound is as tight as it gets there.
class Search {
  public:
    Search(Item* items, int n, const BuyLimits& limits)
        : items_(items), n_(n), risky_(limits.risk != INT64_MAX) {
        settle_hold_price(limits);
        sort_items();
        for (int i = 0; i < n; ++i)
            by_room_[i] = i;
        std::sort(by_room_, by_room_ + n, [&](int a, int b) {
            if (items[a].room != items[b].room) return items[a].room < items[b].room;
            return items[a].gain > items[b].gain;
        });
        for (int i = 0; i < n; ++i)
            by_risk_[i] = i;
        std::sort(by_risk_, by_risk_ + n, [&](int a, int b) {
            return items[a].gain * items[b].risk > items[b].gain * items[a].risk;
        });
    }

    // A cargo to beat from the start, by counts of the goods.
    void offer(const std::array<std::int64_t, GOODS_COUNT>& counts, std::int64_t gain) {
        if (gain > best_gain_) {
            best_gain_ = gain;
            best_ = counts;
        }
    }

    void run(const BuyLimits& limits) { descend(0, {limits.budget, limits.hold, limits.risk}, 0); }

    const std::array<std::int64_t, GOODS_COUNT>& best() const { return best_; }

  private:
    void charge(double hold_price) {
        hold_price_ = hold_price;
        for (int i = 0; i < n_; ++i)
            items_[i].net = items_[i].gain_r - hold_price * static_cast<double>(items_[i].room);
    }
    static bool before(const Item& a, const Item& b) {
        const double ra = a.net * b.price_r;
        const double rb = b.net * a.price_r;
        return ra != rb ? ra > rb : a.good < b.good;
    }

    // The budget filled, the last good in part, with the goods from `depth` on in order, each
    // earning its gain less the hold's charge; plus the charge for the hold left. No cargo
    // within the limits earns more, since it pays at most the charge for the hold it has.
    double charged_fill(int depth, const LeftReal& left) const {
        double fill = hold_price_ * std::max(left.hold, 0.0);
        double budget = left.budget;
        for (int i = depth; i < n_; ++i) {
            const Item& it = items_[i];
            if (it.net <= 0) break;  // the order puts the rest below nothing too
            const double m = share_of(it, {UNLIMITED, left.hold, left.risk});
            const double take = std::min(m, budget * it.per_price);
            fill += take * it.net;
            budget -= take * it.price_r;
            if (take < m) break;
        }
        return fill;
    }

    // The hold filled with the goods from `depth` on by their gain, those in kilograms and
    // grams whole, each within the budget alone; the last in part.
    double room_fill(int depth, const LeftReal& left) const {
        double fill = 0;
        double hold = left.hold;
        for (int k = 0; k < n_; ++k) {
            if (by_room_[k] < depth) continue;
            const Item& it = items_[by_room_[k]];
            double m = share_of(it, {left.budget, UNLIMITED, left.risk});
            if (it.room != 0) {
                m = std::min(m, hold > 0 ? hold : 0.0);
                hold -= m;
            }
            fill += m * it.gain_r;
        }
        return fill;
    }

    // The risk filled with the goods from `depth` on by their gain for their risk, the last in
    // part; the goods that risk nothing whole.
    double risk_fill(int depth, const LeftReal& left) const {
        double fill = 0;
        double risk = left.risk;
        for (int k = 0; k < n_; ++k) {
            if (by_risk_[k] < depth) continue;
            const Item& it = items_[by_risk_[k]];
            const double m = share_of(it, {left.budget, left.hold, UNLIMITED});
            if (it.risk == 0) {
                fill += m * it.gain_r;
                continue;
            }
            const double take = std::min(m, std::max(risk, 0.0) * it.per_risk);
            fill += take * it.gain_r;
            risk -= take * it.risk_r;
        }
        return fill;
    }

    // Whether the goods from `depth` on could not lift `with` past the best cargo found: by the
    // least of the relaxed fillings, the charged one first. `charged` gets that filling, which
    // is concave in the units of the good before them: the descent uses it to stop early.
    bool beaten(int depth, const Left& left, std::int64_t with, double& charged) const {
        const LeftReal real{static_cast<double>(left.budget), static_cast<double>(left.hold),
                            risky_ ? static_cast<double>(left.risk) : UNLIMITED};
        charged = static_cast<double>(with) + charged_fill(depth, real);
        if (beaten(charged)) return true;
        if (beaten(static_cast<double>(with) + room_fill(depth, real))) return true;
        return risky_ && beaten(static_cast<double>(with) + risk_fill(depth, real));
    }
    // Gains are whole: a bound that, less a rounding margin, does not reach one more than the
    // best cargo leaves nothing to find.
    bool beaten(double most) const {
        return most * (1 + 1e-12) + 1e-6 < static_cast<double>(best_gain_ + 1);
    }

    // The tonnes the relaxed filling of the budget takes with the hold charged `price`.
    std::int64_t tonnes_at(double price, const BuyLimits& limits) {
        charge(price);
        sort_items();
        double budget = static_cast<double>(limits.budget);
        double tonnes = 0;
        for (int i = 0; i < n_; ++i) {
            const Item& it = items_[i];
            if (it.net <= 0) break;
            const double take = std::min(it.most_r, budget / it.price_r);
            tonnes += take * static_cast<double>(it.room);
            budget -= take * it.price_r;
            if (take < it.most_r) break;
        }
        return static_cast<std::int64_t>(std::ceil(tonnes - 1e-9));
    }

    // By `before`: an insertion sort, since there are few goods and a new charge moves few.
    void sort_items() {
        for (int i = 1; i < n_; ++i) {
            const Item it = items_[i];
            int j = i;
            for (; j > 0 && before(it, items_[j - 1]); --j)
                items_[j] = items_[j - 1];
            items_[j] = it;
        }
    }

    // The charge that makes the filling smallest: where the tonnes it takes come down to the
    // hold (the filling's slope is the hold less those tonnes). None when the hold is not what
    // limits the filling; a few halvings find it closely enough, since any charge bounds.
    void settle_hold_price(const BuyLimits& limits) {
        if (tonnes_at(0, limits) <= limits.hold) return;
        double low = 0, high = 0;
        for (int i = 0; i < n_; ++i)
            if (items_[i].room != 0) high = std::max(high, static_cast<double>(items_[i].gain));
        for (int step = 0; step < 10; ++step) {
            const double mid = (low + high) / 2;
            (tonnes_at(mid, limits) > limits.hold ? low : high) = mid;
        }
        charge(high);
    }

    void descend(int depth, const Left& left, std::int64_t gain) {
        if (gain > best_gain_) {
            best_gain_ = gain;
            best_ = counts_;
        }
        if (depth == n_) return;
        const Item& it = items_[depth];
        if (depth == n_ - 1) {
            // The last good earns for every unit: as many as the rest leaves.
            const std::int64_t m = most_of(it, left);
            if (gain + m * it.gain > best_gain_) {
                best_gain_ = gain + m * it.gain;
                best_ = counts_;
                best_[it.good] = m;
            }
            return;
        }
        double above = -1;  // the charged filling at one more unit
        for (std::int64_t m = most_of(it, left); m >= 0; --m) {
            const Left after{left.budget - m * it.price, left.hold - m * it.room,
                             left.risk - m * it.risk};
            const std::int64_t with = gain + m * it.gain;
            double charged;
            if (!beaten(depth + 1, after, with, charged)) {
                counts_[it.good] = m;
                descend(depth + 1, after, with);
            } else if (beaten(charged) && charged < above) {
                break;  // falling as the units fall, it only falls further
            }
            above = charged;
        }
        counts_[it.good] = 0;
    }

    Item* items_;
    int n_;
    bool risky_;
    double hold_price_ = 0;
    int by_room_[GOODS_COUNT];
    int by_risk_[GOODS_COUNT];
    std::array<std::int64_t, GOODS_COUNT> counts_{};
    std::array<std::int64_t, GOODS_COUNT> best_{};
    std::int64_t best_gain_ = 0;
};

Purchase purchase_of(const Market& here, const std::array<std::int64_t, GOODS_COUNT>& counts,
                     const SaleValues& there) {
    Purchase p;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        if (counts[g] == 0) continue;
        p.count[g] = static_cast<std::uint16_t>(counts[g]);
        p.cost += static_cast<std::int32_t>(counts[g] * here.price[g]);
        p.gain += counts[g] * (there.value[g] - FLUCTUATIONS * here.price[g]);
    }
    return p;
}

// The greedy filling: the good that earns most in all, as much as allowed, then the next.
std::array<std::int64_t, GOODS_COUNT> greedy_counts(const Item* items, int n,
                                                    const BuyLimits& limits) {
    std::array<std::int64_t, GOODS_COUNT> counts{};
    Left left{limits.budget, limits.hold, limits.risk};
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
        taken[pick] = true;
        counts[items[pick].good] = pick_units;
        left.budget -= pick_units * items[pick].price;
        left.hold -= pick_units * items[pick].room;
        left.risk -= pick_units * items[pick].risk;
    }
}

// The cargo when only the hold limits it: every good that takes no room, as much as allowed,
// and the tonnes to the goods that earn most a tonne.
Purchase by_gain(const Market& here, const SaleValues& there, Item* items, int n,
                 const BuyLimits& limits) {
    std::sort(items, items + n, [](const Item& a, const Item& b) {
        if (a.room != b.room) return a.room < b.room;
        return a.gain != b.gain ? a.gain > b.gain : a.good < b.good;
    });
    std::array<std::int64_t, GOODS_COUNT> counts{};
    std::int64_t hold = limits.hold;
    for (int i = 0; i < n; ++i) {
        const std::int64_t m = items[i].room == 0 ? items[i].most : std::min(items[i].most, hold);
        counts[items[i].good] = m;
        hold -= m * items[i].room;
    }
    return purchase_of(here, counts, there);
}

}  // namespace

SaleValues mean_sale_values(std::uint16_t economy) {
    StarSystem system{};
    system.economy = economy;
    SaleValues values;
    values.lowest.fill(UINT16_MAX);
    for (int f = 0; f < FLUCTUATIONS; ++f) {
        const Market m = generate_market(static_cast<std::uint8_t>(f), system);
        for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
            values.value[g] += m.price[g];
            values.lowest[g] = std::min(values.lowest[g], m.price[g]);
        }
    }
    return values;
}

SaleValues known_sale_values(const Market& market) {
    SaleValues values;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        values.value[g] = std::int64_t{FLUCTUATIONS} * market.price[g];
        values.lowest[g] = market.price[g];
    }
    return values;
}

Purchase choose_purchase(const Market& here, const SaleValues& there, const BuyLimits& asked) {
    const BuyLimits limits = binding_limits(here, there, asked);
    Item items[GOODS_COUNT];
    const int n = earning_items(here, there, limits, items);
    if (n == 0) return {};
    // When the budget pays for as much of every good as the rest allows, only the hold can
    // limit the cargo, and its tonnes are alike: the greedy cargo, by gain, is the best.
    std::int64_t spent = 0;
    for (int i = 0; i < n; ++i)
        spent += items[i].most * items[i].price;
    if (spent <= limits.budget && limits.risk == INT64_MAX)
        return by_gain(here, there, items, n, limits);
    // Otherwise the greedy cargo is the first to beat, so that the search cuts early.
    const std::array<std::int64_t, GOODS_COUNT> greedy = greedy_counts(items, n, limits);
    Search search(items, n, limits);
    search.offer(greedy, purchase_of(here, greedy, there).gain);
    search.run(limits);
    return purchase_of(here, search.best(), there);
}

BuyLimits binding_limits(const Market& here, const SaleValues& there, BuyLimits limits) {
    if (limits.risk == INT64_MAX) return limits;
    std::int64_t most = 0;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        if (there.value[g] <= std::int64_t{FLUCTUATIONS} * here.price[g]) continue;
        most += std::int64_t{here.quantity[g]} * std::max(0, here.price[g] - there.lowest[g]);
    }
    if (most <= limits.risk) limits.risk = INT64_MAX;
    return limits;
}

std::int64_t purchase_bound(const Market& here, const SaleValues& there, const BuyLimits& limits) {
    Item items[GOODS_COUNT];
    const int n = earning_items(here, there, limits, items);
    if (n == 0) return 0;
    // The budget: the goods by gain for their price.
    std::sort(items, items + n,
              [](const Item& a, const Item& b) { return a.gain * b.price > b.gain * a.price; });
    double cash_fill = 0, budget = static_cast<double>(limits.budget);
    for (int i = 0; i < n && budget > 0; ++i) {
        const double take = std::min(items[i].most_r, budget / items[i].price_r);
        cash_fill += take * items[i].gain_r;
        budget -= take * items[i].price_r;
    }
    // The hold: the goods that take no room whole, then the tonnes by gain.
    std::sort(items, items + n, [](const Item& a, const Item& b) {
        if (a.room != b.room) return a.room < b.room;
        return a.gain > b.gain;
    });
    double room_fill = 0, hold = static_cast<double>(limits.hold);
    for (int i = 0; i < n; ++i) {
        double m = items[i].most_r;
        if (items[i].room != 0) {
            m = std::min(m, std::max(hold, 0.0));
            hold -= m;
        }
        room_fill += m * items[i].gain_r;
    }
    return static_cast<std::int64_t>(std::min(cash_fill, room_fill) * (1 + 1e-12) + 1);
}

Purchase choose_purchase_greedily(const Market& here, const SaleValues& there,
                                  const BuyLimits& limits) {
    Item items[GOODS_COUNT];
    const int n = earning_items(here, there, limits, items);
    if (n == 0) return {};
    return purchase_of(here, greedy_counts(items, n, limits), there);
}
