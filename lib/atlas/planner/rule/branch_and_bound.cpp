// The branch and bound that finds the rule's cargo where no shortcut does.
#include "planner/rule/branch_and_bound.h"

#include <algorithm>
#include <cmath>

namespace {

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

}  // namespace

std::array<std::int64_t, GOODS_COUNT> searched_counts(Item* items, int n, const RuleInput& in,
                                                      std::int64_t floor) {
    Search search(items, n, in);
    search.run(in, Order::BY_RATIO, floor);
    if (!search.unique()) search.run(in, Order::BY_MARKET, search.best_gain() - 1);
    return search.best();
}
