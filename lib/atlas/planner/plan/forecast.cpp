// The forecast of a run: every combination of the arrivals' markets where they are few
// enough, otherwise samples of them.
#include "planner/plan/forecast.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <unordered_map>

#include "planner/records/hashing.h"
#include "planner/records/markets.h"
#include "trade/trading.h"

namespace {

// A cargo on its way: the cash kept in hand, the hold left free, the goods aboard, and how
// many of the outcomes so far lead to it.
struct Load {
    std::int64_t kept;
    std::uint16_t hold;
    Purchase cargo;
    std::uint64_t weight;
};

// Loads that agree on all but their weight go on as one.
struct LoadKey {
    std::int64_t kept;
    std::uint16_t hold;
    std::array<std::uint16_t, GOODS_COUNT> count;
    bool operator==(const LoadKey&) const = default;
};
struct LoadHash {
    std::size_t operator()(const LoadKey& k) const {
        std::uint64_t h = hash_mix(static_cast<std::uint64_t>(k.kept), k.hold);
        for (std::uint16_t n : k.count)
            h = hash_mix(h, n);
        return static_cast<std::size_t>(h);
    }
};

// The fluctuation bits that move the prices and stocks of this cargo's goods: the markets of
// two classes that agree on them buy it for the same.
int swing_of(const Purchase& cargo) {
    int mask = 0;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        if (cargo.count[g] != 0) mask |= goods_table[g].swing_mask;
    }
    return mask & (MARKET_CLASSES - 1);
}

// The cargo bought with what the game would not take before still aboard.
Purchase together(const Purchase& bought, const Purchase& left) {
    Purchase all = bought;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
        all.count[g] = static_cast<std::uint16_t>(all.count[g] + left.count[g]);
    all.tonnes += left.tonnes;
    return all;
}

// What the rule bought at one stop, gathered over its arrivals.
class BuyingTally {
  public:
    void add(const Purchase& p, std::uint64_t weight) {
        total_ += weight;
        if (p.empty()) nothing_ += weight;
        for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
            if (p.count[g] == 0) continue;
            buying_[g] += weight;
            units_[g] += static_cast<double>(weight) * p.count[g];
        }
        const auto [at, fresh] = often_.try_emplace(p.count, weight, p);
        if (!fresh) at->second.first += weight;
    }

    BuyingOutlook outlook() const {
        BuyingOutlook o;
        if (total_ == 0) return o;
        const double total = static_cast<double>(total_);
        for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
            o.share[g] = static_cast<double>(buying_[g]) / total;
            o.units[g] = buying_[g] == 0 ? 0 : units_[g] / static_cast<double>(buying_[g]);
        }
        o.nothing_share = static_cast<double>(nothing_) / total;
        // The most frequent purchase; of equally frequent ones, the first in the rule's order.
        std::uint64_t best = 0;
        for (const auto& [counts, seen] : often_) {
            if (seen.first > best || (seen.first == best && goes_before(seen.second, o.likely))) {
                best = seen.first;
                o.likely = seen.second;
            }
        }
        o.likely_share = static_cast<double>(best) / total;
        return o;
    }

  private:
    struct CountsHash {
        std::size_t operator()(const std::array<std::uint16_t, GOODS_COUNT>& c) const {
            std::uint64_t h = 0;
            for (std::uint16_t n : c)
                h = hash_mix(h, n);
            return static_cast<std::size_t>(h);
        }
    };
    std::uint64_t total_ = 0, nothing_ = 0;
    std::array<std::uint64_t, GOODS_COUNT> buying_{};
    std::array<double, GOODS_COUNT> units_{};
    std::unordered_map<std::array<std::uint16_t, GOODS_COUNT>, std::pair<std::uint64_t, Purchase>,
                       CountsHash>
        often_;
};

// The markets each stop's arrival finds in the samples, a block of 128 samples at a time: in
// each block every stop goes through its 128 classes of market once each, in an order of its
// own drawn afresh (a Latin square of the stops), so that no class is over- or under-drawn at
// any stop. Drawn from a std::mt19937_64 by a shuffle written out here, so that every build
// draws the same.
class Strata {
  public:
    Strata(std::uint64_t seed, std::uint16_t stops) : engine_(seed), order_(stops) {}

    void next_block() {
        for (std::array<std::uint8_t, MARKET_CLASSES>& order : order_) {
            for (int c = 0; c < MARKET_CLASSES; ++c)
                order[c] = static_cast<std::uint8_t>(c);
            for (int i = MARKET_CLASSES - 1; i > 0; --i) {
                const auto j = static_cast<int>(engine_() % static_cast<std::uint64_t>(i + 1));
                std::swap(order[i], order[j]);
            }
        }
    }
    // The class of market sample i of the block finds at stop k (from 1).
    int class_at(std::uint16_t k, int i) const { return order_[k - 1][i]; }

  private:
    std::mt19937_64 engine_;
    std::vector<std::array<std::uint8_t, MARKET_CLASSES>> order_;
};

// The seed of a run's samples: the seed asked for, mixed with the run's galaxy and stops, so
// that the same run always gets the same forecast and two runs are sampled apart. With one
// seed for every run, the same draws moved every forecast the same way: the prices of all
// systems swing with the same bits of the fluctuation.
std::uint64_t seed_of(const PlannedRun& run, std::uint64_t seed) {
    std::uint64_t h = hash_mix(seed, run.start.galaxy_number);
    h = hash_mix(h, run.start.system);
    for (const Leg& leg : run.legs) {
        h = hash_mix(h, leg.to);
        h = hash_mix(h, leg.hops.size());
    }
    return h;
}

// Every arrival's class of market at the last stop that could sell this load for another
// sum: the classes that differ in the cargo's swing bits, each for the classes alike.
template <typename Each>
void each_last_sale(const Load& load, Each&& each) {
    const int mask = swing_of(load.cargo);
    const std::uint64_t alike = std::uint64_t{1}
                                << (7 - std::popcount(static_cast<unsigned>(mask)));
    for (int c = mask;; c = (c - 1) & mask) {
        each(c, load.weight * alike);
        if (c == 0) break;
    }
}

// A run's stops as the forecast walks them: the sale at each arrival, the rule's purchase
// after it, and the load that leaves.
class Walk {
  public:
    explicit Walk(const PlannedRun& run) : run_(run) {}

    // The ship leaving the start, where the market is known.
    Load leave_start(Purchase* bought = nullptr) {
        const Sold sold = sell_at_start(run_.start);
        start_cash_ = sold.cash;
        return leave(0, sold, 1, bought);
    }
    std::int64_t start_cash() const { return start_cash_; }

    // The load arriving at stop k on a market of class c, sold there.
    Sold arrive(std::uint16_t k, const Load& load, int c) const {
        return sell_cargo(load.kept, load.hold, load.cargo, market_of_class(run_.economy(k), c));
    }

    // What leaves stop k once sold so: the rule's purchase and what stayed aboard.
    Load leave(std::uint16_t k, const Sold& sold, std::uint64_t weight,
               Purchase* bought = nullptr) {
        const Purchase& p = memo_.choose(run_.rule.input(k, sold));
        if (bought != nullptr) *bought = p;
        return {run_.rule.kept(k, sold.cash, p), static_cast<std::uint16_t>(sold.hold - p.tonnes),
                together(p, sold.left), weight};
    }

    // The mean cash once a load is sold at the last stop over every class of its market: on
    // the mean prices there, when no sale could be cut short; else class by class.
    double mean_at_last(std::uint16_t k, const Load& load) const {
        const SaleValues& there = mean_sale_values(run_.economy(k));
        std::int64_t most = load.kept;
        bool whole = true;
        for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
            most += std::int64_t{load.cargo.count[g]} * there.highest[g];
            whole = whole && load.cargo.count[g] <= there.takes[g];
        }
        if (whole && most <= CASH_MAX)
            return static_cast<double>(load.kept) + mean_sale(load.cargo, there);
        double mean = 0;
        each_last_sale(load, [&](int c, std::uint64_t weight) {
            mean += static_cast<double>(arrive(k, load, c).cash) * static_cast<double>(weight);
        });
        return mean / MARKET_CLASSES;
    }

    RuleMemo& memo() { return memo_; }

  private:
    const PlannedRun& run_;
    RuleMemo memo_;
    std::int64_t start_cash_ = 0;
};

// The start's stop of a forecast: its cash and its one purchase.
void forecast_start(Forecast& f, const Purchase& bought, std::int64_t cash) {
    f.stops[0].cash = one_outcome(cash);
    BuyingTally tally;
    tally.add(bought, 1);
    f.stops[0].buying = tally.outlook();
}

Forecast exact_forecast(const PlannedRun& run) {
    const std::uint16_t n = run.stops();
    Forecast f;
    f.exact = true;
    f.stops.resize(n + 1);
    Walk walk(run);
    Purchase bought;
    std::vector<Load> loads{walk.leave_start(&bought)};
    forecast_start(f, bought, walk.start_cash());
    for (std::uint16_t k = 1; k <= n; ++k) {
        CashDistribution dist;
        if (k == n) {
            for (const Load& load : loads)
                each_last_sale(load, [&](int c, std::uint64_t weight) {
                    dist.add(walk.arrive(k, load, c).cash, weight);
                });
        } else {
            BuyingTally tally;
            std::unordered_map<LoadKey, std::size_t, LoadHash> merged;
            std::vector<Load> next;
            for (const Load& load : loads) {
                for (int c = 0; c < MARKET_CLASSES; ++c) {
                    const Sold sold = walk.arrive(k, load, c);
                    dist.add(sold.cash, load.weight);
                    Purchase p;
                    const Load out = walk.leave(k, sold, load.weight, &p);
                    tally.add(p, load.weight);
                    const LoadKey key{out.kept, out.hold, out.cargo.count};
                    const auto [at, fresh] = merged.try_emplace(key, next.size());
                    if (fresh) {
                        next.push_back(out);
                    } else {
                        next[at->second].weight += load.weight;
                    }
                }
            }
            f.stops[k].buying = tally.outlook();
            loads = std::move(next);
        }
        f.stops[k].cash = dist.figures();
    }
    return f;
}

Forecast sampled_forecast(const PlannedRun& run, const ForecastOptions& options) {
    const std::uint16_t n = run.stops();
    Forecast f;
    const std::uint64_t blocks = std::max<std::uint64_t>(1, options.samples / MARKET_CLASSES);
    f.samples = blocks * MARKET_CLASSES;
    f.stops.resize(n + 1);
    Walk walk(run);
    Purchase bought;
    const Load leaving = walk.leave_start(&bought);
    forecast_start(f, bought, walk.start_cash());

    // Each sample is a way through the arrivals, the last stop's a class of market of its own
    // like the others'; but the mean at the end counts the last arrival exactly, every class
    // of its market for the load that reaches it, which takes its spread out of the mean.
    std::vector<CashDistribution> dist(n + 1);
    std::vector<BuyingTally> tallies(n + 1);
    double sum = 0, squares = 0;  // of each block's mean at the end
    Strata strata(seed_of(run, options.seed), n);
    for (std::uint64_t b = 0; b < blocks; ++b) {
        strata.next_block();
        double block = 0;
        for (int i = 0; i < MARKET_CLASSES; ++i) {
            Load load = leaving;
            for (std::uint16_t k = 1; k < n; ++k) {
                const Sold sold = walk.arrive(k, load, strata.class_at(k, i));
                dist[k].add(sold.cash);
                Purchase p;
                load = walk.leave(k, sold, 1, &p);
                tallies[k].add(p, 1);
            }
            dist[n].add(walk.arrive(n, load, strata.class_at(n, i)).cash);
            block += walk.mean_at_last(n, load);
        }
        block /= MARKET_CLASSES;
        sum += block;
        squares += block * block;
    }
    for (std::uint16_t k = 1; k <= n; ++k) {
        f.stops[k].cash = dist[k].figures();
        if (k < n) f.stops[k].buying = tallies[k].outlook();
    }
    f.stops[n].cash.mean = sum / static_cast<double>(blocks);
    // The blocks are drawn apart from each other: the spread of their means.
    const double count = static_cast<double>(blocks);
    const double variance =
        count < 2 ? 0.0 : std::max(0.0, (squares - sum * sum / count) / (count - 1));
    f.standard_error = std::sqrt(variance / count);
    return f;
}

Forecast exact_run_forecast(const PlannedRun& run) {
    Forecast f;
    f.exact = true;
    f.stops.resize(run.stops() + 1);
    for (std::uint16_t k = 0; k <= run.stops(); ++k) {
        f.stops[k].cash = one_outcome(run.cash[k]);
        if (k < run.stops()) {
            BuyingTally tally;
            tally.add(run.purchases[k], 1);
            f.stops[k].buying = tally.outlook();
        }
    }
    return f;
}

}  // namespace

Forecast forecast_run(const PlannedRun& run, const ForecastOptions& options) {
    if (run.exact) return exact_run_forecast(run);
    if (options.exact && run.stops() <= EXACT_STOPS) return exact_forecast(run);
    return sampled_forecast(run, options);
}

double mean_end_cash(const PlannedRun& run, const std::vector<Arrivals>& arrivals, RuleMemo& memo) {
    const std::uint16_t n = run.stops();
    const Sold start = sell_at_start(run.start);
    const Purchase& p0 = memo.choose(run.rule.input(0, start));
    const Load first{run.rule.kept(0, start.cash, p0),
                     static_cast<std::uint16_t>(start.hold - p0.tonnes), together(p0, start.left),
                     1};
    // The last arrival counts by its mean: the same mean, and no spread from it.
    const SaleValues& last = mean_sale_values(run.economy(n));
    auto end_of = [&](const Load& load) { return load.kept + mean_sale(load.cargo, last); };
    if (n == 1) return end_of(first);
    double sum = 0;
    std::uint64_t count = 0;
    auto follow = [&](auto&& self, const Load& load, std::uint16_t k, const Arrivals* bytes,
                      std::uint64_t weight) -> void {
        if (k == n) {
            sum += static_cast<double>(weight) * end_of(load);
            count += weight;
            return;
        }
        auto step = [&](int c, std::uint64_t w) {
            const Sold sold =
                sell_cargo(load.kept, load.hold, load.cargo, market_of_class(run.economy(k), c));
            const Purchase& p = memo.choose(run.rule.input(k, sold));
            self(self,
                 Load{run.rule.kept(k, sold.cash, p),
                      static_cast<std::uint16_t>(sold.hold - p.tonnes), together(p, sold.left), 1},
                 static_cast<std::uint16_t>(k + 1), bytes, w);
        };
        if (bytes == nullptr) {
            for (int c = 0; c < MARKET_CLASSES; ++c)
                step(c, weight);
        } else {
            step(class_of((*bytes)[k - 1]), weight);
        }
    };
    if (arrivals.empty()) {
        follow(follow, first, 1, nullptr, 1);
    } else {
        for (const Arrivals& a : arrivals)
            follow(follow, first, 1, &a, 1);
    }
    return sum / static_cast<double>(count);
}
