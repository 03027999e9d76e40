// The forecast of a run: every combination of the arrivals' markets where they are few
// enough, otherwise samples of them.
#include "planner/plan/forecast.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "planner/plan/sampling.h"
#include "planner/plan/walk.h"
#include "planner/records/hashing.h"
#include "planner/records/markets.h"
#include "trade/trading.h"

namespace {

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
    RuleMemo memo;
    Walk walk(run, memo);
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
    RuleMemo memo;
    Walk walk(run, memo);
    Purchase bought;
    const Load leaving = walk.leave_start(&bought);
    forecast_start(f, bought, walk.start_cash());

    // Each sample is a way through the arrivals, the last stop's a class of market of its own
    // like the others'; but the mean at the end counts the last arrival exactly, every class
    // of its market for the load that reaches it, which takes its spread out of the mean.
    std::vector<CashDistribution> dist(n + 1);
    std::vector<BuyingTally> tallies(n + 1);
    double sum = 0, squares = 0;  // of each block's mean at the end
    Strata strata(sample_seed(run, options.seed), n);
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
