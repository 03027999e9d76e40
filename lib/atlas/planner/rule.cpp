// The buying rule: a small branch and bound over the goods that earn, with its greedy form
// and its bound beside it, all on one input.
#include "planner/rule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "galaxy/star_system.h"
#include "market/market_generation.h"
#include "trade/trading.h"

namespace {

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

// Units of `per_unit` that `left` pays for; no limit when a unit takes none of it.
std::int64_t units_within(std::int64_t left, std::int64_t per_unit) {
    if (per_unit <= 0 || left == NO_LIMIT) return NO_LIMIT;
    return left <= 0 ? 0 : left / per_unit;
}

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

// What is left to spend, to fill, to risk and to bring in.
struct Left {
    std::int64_t budget, hold, risk, room;
};
struct LeftReal {
    double budget, hold, risk;
};
constexpr double UNLIMITED = 1e300;

// Units of `it` that what is left allows.
std::int64_t most_of(const Item& it, const Left& left) {
    std::int64_t m = std::min(it.most, units_within(left.budget, it.price));
    if (it.tonne != 0) m = std::min(m, std::max<std::int64_t>(left.hold, 0));
    m = std::min(m, units_within(left.risk, it.loss));
    return std::min(m, units_within(left.room, it.upside));
}

// The same as a real number of units: the relaxed fillings take goods in part, and so are
// concave in what is left.
double share_of(const Item& it, const LeftReal& left) {
    double m = std::min(it.most_r, left.budget * it.per_price);
    if (it.tonne != 0) m = std::min(m, left.hold);
    if (it.loss != 0) m = std::min(m, left.risk * it.per_loss);
    return m > 0 ? m : 0.0;
}

Purchase purchase_of(const RuleInput& in, const std::array<std::int64_t, GOODS_COUNT>& counts) {
    Purchase p;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        if (counts[g] == 0) continue;
        p.count[g] = static_cast<std::uint16_t>(counts[g]);
        p.cost += counts[g] * in.price[g];
        p.gain += counts[g] * unit_gain(in, g);
        if (takes_hold_room(g)) p.tonnes += counts[g];
    }
    return p;
}

// Depth-first over the goods, each from as many as possible down to none, cut wherever the
// most that the rest could add cannot pass the best gain found. The bounds fill what is left
// with the goods in the order of what they earn for their price, once each tonne of hold is
// charged a price, set at the start so that the bound is as tight as it gets there.
//
// Taken in that order the search finds the most that any cargo earns, soon. Taken in the
// market's order, each good from as many as possible down, the cargos come in the order of
// more of the earlier good: asked to pass one less than the most, the first it meets is the
// rule's, and it stops there.
enum class Order { BY_RATIO, BY_MARKET };

class Search {
  public:
    // `items` in the market's order.
    Search(Item* items, int n, const RuleInput& in)
        : items_(items), n_(n), risky_(in.risk != NO_LIMIT) {
        for (int i = 0; i < n; ++i)
            by_ratio_[i] = by_room_[i] = by_risk_[i] = i;
        settle_hold_price(in);
        std::sort(by_room_, by_room_ + n, [&](int a, int b) {
            if (items[a].tonne != items[b].tonne) return items[a].tonne < items[b].tonne;
            return items[a].gain > items[b].gain;
        });
        std::sort(by_risk_, by_risk_ + n, [&](int a, int b) {
            return items[a].gain * items[b].loss > items[b].gain * items[a].loss;
        });
    }

    // Searches in `order` for a cargo that earns more than `floor` (one less than a cargo known
    // to be within the limits): the most such, or in the market's order the first.
    void run(const RuleInput& in, Order order, std::int64_t floor) {
        for (int d = 0; d < n_; ++d) {
            descent_[d] = order == Order::BY_RATIO ? by_ratio_[d] : d;
            place_[descent_[d]] = d;
        }
        first_only_ = order == Order::BY_MARKET;
        done_ = false;
        best_gain_ = floor;
        best_.fill(0);
        at_best_ = 0;
        cut_most_ = -UNLIMITED;
        descend(0, {in.budget, in.hold, in.risk, in.room}, 0);
    }

    // The counts of the best cargo found; all none if none passed the floor.
    const std::array<std::int64_t, GOODS_COUNT>& best() const { return best_; }
    std::int64_t best_gain() const { return best_gain_; }
    // After a search for the most: whether no other cargo earns as much as the best, which is
    // then the first in the order too. So when the descent met no other that does, and every
    // branch it cut was cut by a bound below the best.
    bool unique() const { return at_best_ == 1 && beaten(cut_most_ + 1); }

  private:
    void charge(double hold_price) {
        hold_price_ = hold_price;
        for (int i = 0; i < n_; ++i)
            items_[i].net = items_[i].gain_r - hold_price * static_cast<double>(items_[i].tonne);
    }
    bool before(int a, int b) const {
        const double ra = items_[a].net * items_[b].price_r;
        const double rb = items_[b].net * items_[a].price_r;
        return ra != rb ? ra > rb : a < b;
    }

    // The budget filled, the last good in part, with the goods from `depth` on in the ratio's
    // order, each earning its gain less the hold's charge; plus the charge for the hold left.
    // No cargo within the limits earns more, since it pays at most the charge for the hold it
    // has.
    double charged_fill(int depth, const LeftReal& left) const {
        double fill = hold_price_ * std::max(left.hold, 0.0);
        double budget = left.budget;
        for (int k = 0; k < n_; ++k) {
            if (place_[by_ratio_[k]] < depth) continue;
            const Item& it = items_[by_ratio_[k]];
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
            if (place_[by_room_[k]] < depth) continue;
            const Item& it = items_[by_room_[k]];
            double m = share_of(it, {left.budget, UNLIMITED, left.risk});
            if (it.tonne != 0) {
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
            if (place_[by_risk_[k]] < depth) continue;
            const Item& it = items_[by_risk_[k]];
            const double m = share_of(it, {left.budget, left.hold, UNLIMITED});
            if (it.loss == 0) {
                fill += m * it.gain_r;
                continue;
            }
            const double take = std::min(m, std::max(risk, 0.0) * it.per_loss);
            fill += take * it.gain_r;
            risk -= take * it.loss_r;
        }
        return fill;
    }

    // Whether the goods from `depth` on could not lift `with` past the best cargo found: by
    // the least of the relaxed fillings, the charged one first. `charged` gets that filling,
    // which is concave in the units of the good before them: the descent uses it to stop early.
    // A branch cut is noted with the bound that cut it (see `unique`).
    bool beaten(int depth, const Left& left, std::int64_t with, double& charged) {
        const LeftReal real{static_cast<double>(left.budget), static_cast<double>(left.hold),
                            risky_ ? static_cast<double>(left.risk) : UNLIMITED};
        charged = static_cast<double>(with) + charged_fill(depth, real);
        if (cut(charged)) return true;
        if (cut(static_cast<double>(with) + room_fill(depth, real))) return true;
        return risky_ && cut(static_cast<double>(with) + risk_fill(depth, real));
    }
    bool cut(double most) {
        if (!beaten(most)) return false;
        cut_most_ = std::max(cut_most_, most);
        return true;
    }
    // Gains are whole: a bound that, less a rounding margin, does not reach one more than the
    // best cargo leaves nothing to find.
    bool beaten(double most) const {
        return most * (1 + 1e-12) + 1e-6 < static_cast<double>(best_gain_ + 1);
    }

    // The tonnes the relaxed filling of the budget takes with the hold charged `price`.
    std::int64_t tonnes_at(double price, const RuleInput& in) {
        charge(price);
        sort_by_ratio();
        double budget = static_cast<double>(in.budget);
        double tonnes = 0;
        for (int k = 0; k < n_; ++k) {
            const Item& it = items_[by_ratio_[k]];
            if (it.net <= 0) break;
            const double take = std::min(it.most_r, budget / it.price_r);
            tonnes += take * static_cast<double>(it.tonne);
            budget -= take * it.price_r;
            if (take < it.most_r) break;
        }
        return static_cast<std::int64_t>(std::ceil(tonnes - 1e-9));
    }

    // By `before`: an insertion sort, since there are few goods and a new charge moves few.
    void sort_by_ratio() {
        for (int i = 1; i < n_; ++i) {
            const int it = by_ratio_[i];
            int j = i;
            for (; j > 0 && before(it, by_ratio_[j - 1]); --j)
                by_ratio_[j] = by_ratio_[j - 1];
            by_ratio_[j] = it;
        }
    }

    // The charge that makes the filling smallest: where the tonnes it takes come down to the
    // hold (the filling's slope is the hold less those tonnes). None when the hold is not what
    // limits the filling; a few halvings find it closely enough, since any charge bounds.
    void settle_hold_price(const RuleInput& in) {
        if (tonnes_at(0, in) <= in.hold) return;
        double low = 0, high = 0;
        for (int i = 0; i < n_; ++i)
            if (items_[i].tonne != 0) high = std::max(high, static_cast<double>(items_[i].gain));
        for (int step = 0; step < 10; ++step) {
            const double mid = (low + high) / 2;
            (tonnes_at(mid, in) > in.hold ? low : high) = mid;
        }
        charge(high);
        sort_by_ratio();
    }

    // A cargo met: the best so far, or one more that earns as much.
    void consider(std::int64_t gain) {
        if (gain > best_gain_) {
            best_gain_ = gain;
            best_ = counts_;
            done_ = first_only_;
            at_best_ = 1;
        } else if (gain == best_gain_) {
            ++at_best_;
        }
    }

    // `fresh`: the cargo of the counts so far is one the descent has not met yet (the goods
    // before took a unit more than none).
    void descend(int depth, const Left& left, std::int64_t gain, bool fresh = true) {
        if (fresh) consider(gain);
        if (depth == n_ || done_) return;
        const Item& it = items_[descent_[depth]];
        if (depth == n_ - 1) {
            // The last good earns for every unit: as many as the rest leaves. Fewer earn less,
            // and so never as much as the best: were the most to earn less than it, fewer would
            // too, and were it the best, fewer would be below it.
            const std::int64_t m = most_of(it, left);
            if (m == 0) return;
            counts_[it.good] = m;
            consider(gain + m * it.gain);
            counts_[it.good] = 0;
            return;
        }
        double above = -1;  // the charged filling at one more unit
        for (std::int64_t m = most_of(it, left); m >= 0; --m) {
            const Left after{left.budget - m * it.price, left.hold - m * it.tonne,
                             left.risk == NO_LIMIT ? NO_LIMIT : left.risk - m * it.loss,
                             left.room == NO_LIMIT ? NO_LIMIT : left.room - m * it.upside};
            const std::int64_t with = gain + m * it.gain;
            double charged;
            if (!beaten(depth + 1, after, with, charged)) {
                counts_[it.good] = m;
                descend(depth + 1, after, with, m > 0);
                if (done_) return;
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
    bool first_only_ = false;  // stop at the first cargo that passes the floor
    bool done_ = false;
    int at_best_ = 0;      // cargos met that earn the best gain
    double cut_most_ = 0;  // the highest bound that cut a branch
    double hold_price_ = 0;
    int descent_[GOODS_COUNT];  // the goods in the order the descent takes them
    int place_[GOODS_COUNT];    // each good's place in that order
    int by_ratio_[GOODS_COUNT];
    int by_room_[GOODS_COUNT];
    int by_risk_[GOODS_COUNT];
    std::array<std::int64_t, GOODS_COUNT> counts_{};
    std::array<std::int64_t, GOODS_COUNT> best_{};
    std::int64_t best_gain_ = 0;
};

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

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

template <typename Array>
std::uint64_t mix_array(std::uint64_t h, const Array& a) {
    constexpr std::size_t per_word = sizeof(std::uint64_t) / sizeof a[0];
    for (std::size_t i = 0; i < a.size(); i += per_word) {
        std::uint64_t word = 0;
        std::memcpy(&word, &a[i], std::min(per_word, a.size() - i) * sizeof a[0]);
        h = mix(h, word);
    }
    return h;
}

}  // namespace

const SaleValues& mean_sale_values(std::uint16_t economy) {
    static const std::array<SaleValues, ECONOMY_COUNT> table = [] {
        std::array<SaleValues, ECONOMY_COUNT> all{};
        for (std::uint16_t e = 0; e < ECONOMY_COUNT; ++e) {
            StarSystem system{};
            system.economy = e;
            SaleValues& v = all[e];
            v.lowest.fill(UINT16_MAX);
            std::array<std::uint16_t, GOODS_COUNT> stock{};
            for (int f = 0; f < FLUCTUATIONS; ++f) {
                const Market m = generate_market(static_cast<std::uint8_t>(f), system);
                for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
                    v.value[g] += m.price[g];
                    v.lowest[g] = std::min(v.lowest[g], m.price[g]);
                    v.highest[g] = std::max(v.highest[g], m.price[g]);
                    stock[g] = std::max(stock[g], m.quantity[g]);
                }
            }
            for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
                v.takes[g] = static_cast<std::uint16_t>(COUNTER_MAX - stock[g]);
        }
        return all;
    }();
    return table[economy];
}

SaleValues known_sale_values(const Market& market) {
    SaleValues values;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        values.value[g] = std::int32_t{FLUCTUATIONS} * market.price[g];
        values.lowest[g] = market.price[g];
        values.highest[g] = market.price[g];
        values.takes[g] = static_cast<std::uint16_t>(COUNTER_MAX - market.quantity[g]);
    }
    return values;
}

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
    Search search(items, n, in);
    search.run(in, Order::BY_RATIO, greedy.gain - 1);
    if (!search.unique()) search.run(in, Order::BY_MARKET, search.best_gain() - 1);
    return purchase_of(in, search.best());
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

std::size_t RuleMemo::Hash::operator()(const RuleInput& in) const {
    std::uint64_t h = mix(0, static_cast<std::uint64_t>(in.budget));
    h = mix(h, static_cast<std::uint64_t>(in.room));
    h = mix(h, static_cast<std::uint64_t>(in.risk));
    h = mix_array(h, in.price);
    h = mix_array(h, in.most);
    h = mix_array(h, in.there.value);
    h = mix_array(h, in.there.lowest);
    h = mix_array(h, in.there.highest);
    h = mix_array(h, in.there.takes);
    return static_cast<std::size_t>(mix(h, in.hold));
}

Purchase RuleMemo::choose(const RuleInput& asked) {
    const RuleInput in = canonical(asked);
    if (in.room != NO_LIMIT) return choose_cargo(in);
    const auto found = made_.find(in);
    if (found != made_.end()) return found->second;
    return made_.emplace(in, choose_cargo(in)).first->second;
}

std::int64_t sale_value(const Purchase& cargo, const Market& market) {
    std::int64_t value = 0;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
        value += std::int64_t{cargo.count[g]} * market.price[g];
    return value;
}

double mean_sale(const Purchase& cargo, const SaleValues& there) {
    double value = 0;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
        value += static_cast<double>(cargo.count[g]) * static_cast<double>(there.value[g]);
    return value / FLUCTUATIONS;
}
