// The branch and bound that finds the rule's cargo where no shortcut does.
#include "planner/rule/branch_and_bound.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Depth-first over the goods, each from as many as possible down to none, cut wherever the
// most that the rest could add cannot reach the least gain that would count. Every cargo's gain
// is a whole multiple of the goods' common step (at a known market, 1024: a price byte's 4
// tenths, 256 times), so a better cargo earns a whole step more.
//
// The search for the most takes the goods in the order of what a unit earns for the share of
// the budget and of the hold it takes, which meets the most soon. The first cargo in the
// market's order that earns it is then found good by good: each as many as possible such that
// the goods after it can still make up the most, which a search of those goods alone answers.
// Where many cargos earn the same (gains alike at a known market) this asks a few such
// questions instead of going through every cargo of a good before the one found.
//
// The bounds fill what is left relaxed, the last good in part: the budget with the hold charged
// a price set once at the start, the hold, the risk, and last, where none of those cuts, the
// budget and the hold together, the charge settled afresh for what is left. That last is the
// relaxation's own optimum: deep in the search, where the budget binds and the charge of the
// start no longer fits, it is what cuts.
class Search {
  public:
    // `items` in the market's order.
    Search(Item* items, int n, const RuleInput& in)
        : items_(items),
          n_(n),
          risky_(in.risk != NO_LIMIT),
          root_{in.budget, in.hold, in.risk, in.room} {
        const double budget = std::max(1.0, static_cast<double>(in.budget));
        const double hold = std::max(1.0, static_cast<double>(in.hold));
        double use[GOODS_COUNT];
        for (int i = 0; i < n; ++i) {
            by_ratio_[i] = by_room_[i] = by_risk_[i] = by_use_[i] = i;
            step_ = std::gcd(step_, items[i].gain);
            use[i] = items[i].gain_r /
                     (items[i].price_r / budget + static_cast<double>(items[i].tonne) / hold);
        }
        settle_hold_price(in);
        std::sort(by_room_, by_room_ + n, [&](int a, int b) {
            if (items[a].tonne != items[b].tonne) return items[a].tonne < items[b].tonne;
            return items[a].gain > items[b].gain;
        });
        std::sort(by_risk_, by_risk_ + n, [&](int a, int b) {
            return items[a].gain * items[b].loss > items[b].gain * items[a].loss;
        });
        // Of goods alike in what they earn for their share, the one that earns more for its
        // price: where every gain is the same, the cheaper.
        std::sort(by_use_, by_use_ + n, [&](int a, int b) {
            if (use[a] != use[b]) return use[a] > use[b];
            const std::int64_t ra = items[a].gain * items[b].price;
            const std::int64_t rb = items[b].gain * items[a].price;
            return ra != rb ? ra > rb : a < b;
        });
    }

    // The most any cargo earns, searched from above `floor` (one less than a cargo known to be
    // within the limits).
    void most(std::int64_t floor) {
        for (int d = 0; d < n_; ++d) {
            descent_[d] = by_use_[d];
            place_[descent_[d]] = d;
        }
        first_only_ = false;
        done_ = false;
        best_gain_ = floor;
        best_.fill(0);
        counts_.fill(0);
        at_best_ = 0;
        cut_most_ = -UNLIMITED;
        descend(0, root_, 0);
        most_gain_ = best_gain_;
    }

    // After `most`: whether no other cargo earns as much as the best, which is then the first
    // in the order too. So when the descent met no other that does, and every branch it cut
    // was cut by a bound below the best.
    bool unique() const { return at_best_ == 1 && below(cut_most_, most_gain_); }

    // After `most`: the first cargo in the market's order that earns it.
    void first_in_order() {
        std::array<std::int64_t, GOODS_COUNT> known = best_;  // a cargo that earns the most
        std::array<std::int64_t, GOODS_COUNT> fixed{};
        Left left = root_;
        std::int64_t gained = 0;
        first_only_ = true;
        best_gain_ = most_gain_ - 1;
        for (int i = 0; i < n_ && gained < most_gain_; ++i) {
            const Item& it = items_[i];
            order_after(i);
            // The cargo known takes as many of this good: more is to be tried, fewer is not
            // first. The bounds of the goods after it, with m of it, are concave in m, so the
            // counts whose bound reaches the most run from the known one up to a highest,
            // found by halving; only those are searched, from the highest down.
            std::int64_t low = known[it.good], high = most_of(it, left);
            while (low < high) {
                const std::int64_t mid = low + (high - low + 1) / 2;
                double charged;
                if (beaten(i + 1, less(left, it, mid), gained + mid * it.gain, charged)) {
                    high = mid - 1;
                } else {
                    low = mid;
                }
            }
            std::int64_t m = high;
            for (; m > known[it.good]; --m) {
                if (gained + m * it.gain >= most_gain_) break;  // the goods after it take none
                if (makes_up(i, fixed, m, less(left, it, m), gained + m * it.gain)) {
                    known = best_;
                    break;
                }
            }
            fixed[it.good] = m;
            left = less(left, it, m);
            gained += m * it.gain;
        }
        best_ = fixed;
        best_gain_ = gained;
    }

    // The counts of the best cargo found; all none if none passed the floor.
    const std::array<std::int64_t, GOODS_COUNT>& best() const { return best_; }
    std::int64_t best_gain() const { return best_gain_; }

  private:
    static Left less(const Left& left, const Item& it, std::int64_t m) {
        return {left.budget - m * it.price, left.hold - m * it.tonne,
                left.risk == NO_LIMIT ? NO_LIMIT : left.risk - m * it.loss,
                left.room == NO_LIMIT ? NO_LIMIT : left.room - m * it.upside};
    }

    // Whether the goods after the market's place i (in the order `order_after` set) can make
    // `gained` up to the most, with the goods up to it as `fixed` and m of good i; the cargo
    // then in best_.
    bool makes_up(int i, const std::array<std::int64_t, GOODS_COUNT>& fixed, std::int64_t m,
                  const Left& left, std::int64_t gained) {
        counts_ = fixed;
        counts_[items_[i].good] = m;
        done_ = false;
        best_gain_ = most_gain_ - 1;
        descend(i + 1, left, gained, false);
        counts_.fill(0);
        best_gain_ = most_gain_ - 1;
        return done_;
    }

    // The descent's order for the goods after the market's place i: those up to it first.
    void order_after(int i) {
        int d = 0;
        for (int k = 0; k <= i; ++k) {
            descent_[d] = k;
            place_[k] = d++;
        }
        for (int k = 0; k < n_; ++k) {
            if (by_use_[k] <= i) continue;
            descent_[d] = by_use_[k];
            place_[by_use_[k]] = d++;
        }
    }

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

    // The budget filled at the hold's charge `price` with the goods from `depth` on, each
    // earning its gain less the charge, the last in part; the tonnes it takes in `tonnes`.
    double fill_at(double price, int depth, const LeftReal& left, double& tonnes) const {
        int order[GOODS_COUNT];
        double net[GOODS_COUNT];
        int k = 0;
        for (int d = depth; d < n_; ++d) {
            const int i = descent_[d];
            const double v = items_[i].gain_r - price * static_cast<double>(items_[i].tonne);
            if (v <= 0) continue;
            net[i] = v;
            int j = k++;
            for (;
                 j > 0 && v * items_[order[j - 1]].price_r > net[order[j - 1]] * items_[i].price_r;
                 --j)
                order[j] = order[j - 1];
            order[j] = i;
        }
        double fill = price * std::max(left.hold, 0.0);
        double budget = left.budget;
        tonnes = 0;
        for (int j = 0; j < k; ++j) {
            const Item& it = items_[order[j]];
            const double m = share_of(it, {UNLIMITED, left.hold, left.risk});
            const double take = std::min(m, budget * it.per_price);
            fill += take * net[order[j]];
            tonnes += take * static_cast<double>(it.tonne);
            budget -= take * it.price_r;
            if (take < m) break;
        }
        return fill;
    }

    // The least of those fillings over the charges, the budget and the hold relaxed together:
    // the charge halved towards where the filling's tonnes come down to the hold, every charge
    // tried a bound of its own. It stops once a filling is below `need` (the branch is cut), or
    // once no charge left between could bring one below it: the filling is convex in the
    // charge, its slope the hold less the tonnes, which are at most those at no charge.
    double joint_fill(int depth, const LeftReal& left, double need) const {
        double tonnes;
        double least = fill_at(0, depth, left, tonnes);
        if (tonnes <= left.hold) return least;
        const double steepest = std::max(left.hold, tonnes - left.hold);
        double low = 0, high = 0;
        for (int d = depth; d < n_; ++d) {
            const Item& it = items_[descent_[d]];
            if (it.tonne != 0) high = std::max(high, it.gain_r);
        }
        least = std::min(least, fill_at(high, depth, left, tonnes));
        while (least >= need && least - (high - low) * steepest < need) {
            const double mid = (low + high) / 2;
            if (mid <= low || mid >= high) break;
            least = std::min(least, fill_at(mid, depth, left, tonnes));
            (tonnes > left.hold ? low : high) = mid;
        }
        return least;
    }

    // Whether the goods from `depth` on could not lift `with` to the least gain that counts: by
    // the least of the relaxed fillings, the cheap ones first. `charged` gets the charged
    // filling, which is concave in the units of the good before them: the descent uses it to
    // stop early. A branch cut is noted with the bound that cut it (see `unique`).
    bool beaten(int depth, const Left& left, std::int64_t with, double& charged) {
        const LeftReal real{static_cast<double>(left.budget), static_cast<double>(left.hold),
                            risky_ ? static_cast<double>(left.risk) : UNLIMITED};
        charged = static_cast<double>(with) + charged_fill(depth, real);
        if (cut(charged)) return true;
        if (cut(static_cast<double>(with) + room_fill(depth, real))) return true;
        if (risky_ && cut(static_cast<double>(with) + risk_fill(depth, real))) return true;
        // The joint bound costs more than the others together and pays only in a long search;
        // most questions are answered before it would be tried (a forecast's search takes 11 to
        // 18% fewer instructions). Counted, so that every machine cuts alike; the answer is
        // the same either way, a bound cutting only what cannot win.
        if (++tried_ < JOINT_AFTER) return false;
        const double need = static_cast<double>(needed() - with) - 1e-6;
        return cut(static_cast<double>(with) + joint_fill(depth, real, need));
    }
    static constexpr std::uint64_t JOINT_AFTER = 4096;  // nodes a search bounds without it
    std::uint64_t tried_ = 0;

    bool cut(double most) {
        if (!beaten(most)) return false;
        cut_most_ = std::max(cut_most_, most);
        return true;
    }
    // A bound that, less a rounding margin, does not reach the next step above the best
    // cargo leaves nothing to find.
    bool beaten(double most) const { return below(most, needed()); }
    static bool below(double most, std::int64_t gain) {
        return most * (1 + 1e-12) + 1e-6 < static_cast<double>(gain);
    }
    std::int64_t needed() const {
        const std::int64_t below_best =
            best_gain_ >= 0 ? best_gain_ / step_ : -((step_ - 1 - best_gain_) / step_);
        return (below_best + 1) * step_;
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
            const Left after = less(left, it, m);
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
    Left root_;
    std::int64_t step_ = 0;       // of every gain
    std::int64_t most_gain_ = 0;  // found by `most`
    bool first_only_ = false;     // stop at the first cargo that passes the floor
    bool done_ = false;
    int at_best_ = 0;      // cargos met that earn the best gain
    double cut_most_ = 0;  // the highest bound that cut a branch
    double hold_price_ = 0;
    int descent_[GOODS_COUNT];  // the goods in the order the descent takes them
    int place_[GOODS_COUNT];    // each good's place in that order
    int by_ratio_[GOODS_COUNT];
    int by_room_[GOODS_COUNT];
    int by_risk_[GOODS_COUNT];
    int by_use_[GOODS_COUNT];  // the search for the most's order
    std::array<std::int64_t, GOODS_COUNT> counts_{};
    std::array<std::int64_t, GOODS_COUNT> best_{};
    std::int64_t best_gain_ = 0;
};

}  // namespace

std::array<std::int64_t, GOODS_COUNT> searched_counts(Item* items, int n, const RuleInput& in,
                                                      std::int64_t floor) {
    Search search(items, n, in);
    search.most(floor);
    if (!search.unique()) search.first_in_order();
    return search.best();
}
