// The forecast of a run: every combination of the arrivals' markets where they are few
// enough, otherwise fresh samples of them.
#include "planner/forecast.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <unordered_map>

#include "market/commodities.h"

namespace {

// A cargo on its way: the cash kept in hand, the goods aboard, and how many of the outcomes
// so far lead to it.
struct Load {
    std::int32_t kept;
    Purchase cargo;
    // In the exact forecast this counts equally likely sequences of market classes; a sampled load
    // has weight 1, as each sample is followed by itself.
    std::uint64_t weight;
};

// The counts alone, as a map key: purchases with equal counts are one key, whatever they cost.
struct Counts {
    std::array<std::uint16_t, GOODS_COUNT> count;
    bool operator==(const Counts&) const = default;
};
// A key with two uses, in separate maps: the cash kept and the cargo aboard when loads are merged,
// or the cash with the class packed in and the cargo sold when decisions are looked up.
struct LoadKey {
    std::int64_t kept;  // or, for a decision, the cash and the market class
    Counts counts;
    bool operator==(const LoadKey&) const = default;
};

// Folds `v` into the hash so far. The order of the calls matters, so the same numbers bought of
// other goods generally hash differently.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}
struct CountsHash {
    std::size_t operator()(const Counts& c) const {
        std::uint64_t h = 0;
        for (std::uint16_t n : c.count)
            h = mix(h, n);
        return static_cast<std::size_t>(h);
    }
};
struct LoadHash {
    // Hashes just the low 32 bits of `kept`. Keys that differ above them may share a bucket, but
    // operator== compares all 64 bits and keeps them apart.
    std::size_t operator()(const LoadKey& k) const {
        return static_cast<std::size_t>(
            mix(CountsHash{}(k.counts), static_cast<std::uint32_t>(k.kept)));
    }
};

// The fluctuation bits that move the prices of this cargo: the markets of two classes that
// agree on them sell it for the same.
int swing_of(const Purchase& cargo) {
    // The union of the bits that matter to each good aboard. An empty cargo gives 0: every class
    // is then the same to it.
    int mask = 0;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        if (cargo.count[g] != 0) mask |= goods_table[g].swing_mask;
    }
    return mask & (MARKET_CLASSES - 1);
}

// What the rule bought at one stop, gathered over its arrivals.
class BuyingTally {
  public:
    // Counts one purchase as `weight` outcomes. An empty one still enters the total and the table
    // of frequent purchases, so "nothing" can come out as the likely purchase.
    void add(const Purchase& p, std::uint64_t weight) {
        total_ += weight;
        if (p.empty()) nothing_ += weight;
        for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
            if (p.count[g] == 0) continue;
            buying_[g] += weight;
            units_[g] += static_cast<double>(weight) * p.count[g];
        }
        Counts key{p.count};
        // A fresh entry already starts with this weight, so it is added just to entries that were
        // there. The first purchase seen with these counts stands for the later ones, even at
        // another cost.
        const auto [at, fresh] = often_.try_emplace(key, weight, p);
        if (!fresh) at->second.first += weight;
    }

    // `share` is taken over all outcomes but `units` over those that buy the good: with weight 3
    // buying 10 units and weight 1 buying none, the share is 0.75 and the units are 10, not 7.5.
    // An empty tally returns early, as its shares would be 0 / 0.
    BuyingOutlook outlook() const {
        BuyingOutlook o;
        if (total_ == 0) return o;
        const double total = static_cast<double>(total_);
        for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
            o.share[g] = static_cast<double>(buying_[g]) / total;
            o.units[g] = buying_[g] == 0 ? 0 : units_[g] / static_cast<double>(buying_[g]);
        }
        o.nothing_share = static_cast<double>(nothing_) / total;
        // The most frequent purchase; of equally frequent ones, the one that costs most.
        std::uint64_t best = 0;
        for (const auto& [counts, seen] : often_) {
            if (seen.first > best || (seen.first == best && seen.second.cost > o.likely.cost)) {
                best = seen.first;
                o.likely = seen.second;
            }
        }
        o.likely_share = static_cast<double>(best) / total;
        return o;
    }

  private:
    std::uint64_t total_ = 0, nothing_ = 0;
    std::array<std::uint64_t, GOODS_COUNT> buying_{};
    std::array<double, GOODS_COUNT> units_{};
    std::unordered_map<Counts, std::pair<std::uint64_t, Purchase>, CountsHash> often_;
};

// The rule's purchases at one stop, kept by the cash, the market class and the cargo sold
// there (which the market's stock then holds) that they were made for.
class Decisions {
  public:
    Decisions(const RunRule& rule, std::uint16_t stop, std::uint16_t economy)
        : rule_(rule), stop_(stop), economy_(economy) {}
    const Purchase& at(std::int32_t cash, int market_class, const Purchase& sold) {
        // Class numbers lie below MARKET_CLASSES, so cash * MARKET_CLASSES + class is different
        // for each pair. The product is made in 64 bits because it can outgrow the 32 of the cash.
        const LoadKey key{std::int64_t{cash} * MARKET_CLASSES + market_class, {sold.count}};
        auto found = made_.find(key);
        if (found != made_.end()) return found->second;
        const Market market = after_selling(market_of_class(economy_, market_class), sold);
        // The reference handed out stays good while more decisions are added: an unordered_map
        // does not move its elements when it grows.
        return made_.emplace(key, rule_.buy(stop_, cash, market)).first->second;
    }

  private:
    // Held by reference, so the rule must outlive this object.
    const RunRule& rule_;
    std::uint16_t stop_, economy_;
    std::unordered_map<LoadKey, Purchase, LoadHash> made_;
};

// Bytes of a 64-bit generator, eight to a draw.
class ByteSource {
  public:
    explicit ByteSource(std::uint64_t seed) : engine_(seed) {}
    // Hands out the low byte first and draws again once eight are used: a draw ending in 0x0201
    // gives 0x01, then 0x02. The same seed gives the same bytes, and so the same samples.
    std::uint8_t next() {
        if (left_ == 0) {
            bits_ = engine_();
            left_ = 8;
        }
        --left_;
        const auto b = static_cast<std::uint8_t>(bits_ & 0xFF);
        bits_ >>= 8;
        return b;
    }

  private:
    std::mt19937_64 engine_;
    std::uint64_t bits_ = 0;
    int left_ = 0;
};

// The mean sale of a cargo at an unknown arrival, in tenths.
double mean_sale(const Purchase& cargo, const SaleValues& there) {
    // Summed in 256ths of a tenth, the scale of SaleValues, and brought back to tenths at the end.
    double value = 0;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
        value += static_cast<double>(cargo.count[g]) * static_cast<double>(there.value[g]);
    return value / 256.0;
}

std::uint16_t economy_at(const Galaxy& galaxy, const RunRule& rule, std::uint16_t k) {
    return galaxy.systems[rule.system(k)].economy;
}

// The start, where the market is known: its stop in the forecast, and the load the ship
// leaves with.
Load start_of_run(const RunRule& rule, const Start& start, Forecast& f) {
    // The hold is sold before anything is bought, so the rule has that cash to spend and sees a
    // market that stocks the goods just sold. `f.stops` must already have its entry 0.
    const std::int32_t cash0 = sell_all(start.ship, start.market).cash;
    CashDistribution first;
    first.add(cash0);
    f.stops[0].cash = first.figures();
    const Purchase p0 = rule.buy(0, cash0, after_selling(start.market, start.ship));
    BuyingTally tally0;
    tally0.add(p0, 1);
    f.stops[0].buying = tally0.outlook();
    return {rule.kept(0, cash0, p0), p0, 1};
}

// Carries a set of weighted loads from stop to stop. At each stop before the last every load meets
// every market class, the rule buys, and outcomes that leave with the same cash and cargo become
// one load, since nothing later can tell them apart. That merging keeps the set from growing by a
// factor of MARKET_CLASSES at every stop.
Forecast exact_forecast(const Galaxy& galaxy, const Start& start, const Run& run) {
    const RunRule rule(galaxy, start, run);
    const std::uint16_t n = rule.stops();
    Forecast f;
    f.exact = true;
    f.stops.resize(n + 1);
    std::vector<Load> loads{start_of_run(rule, start, f)};
    for (std::uint16_t k = 1; k <= n; ++k) {
        const std::uint16_t economy = economy_at(galaxy, rule, k);
        CashDistribution dist;
        if (k == n) {
            // The last sale: only the classes that move this cargo's prices differ.
            for (const Load& load : loads) {
                const int mask = swing_of(load.cargo);
                // Each class visited below stands for all those that differ from it just in bits
                // this cargo ignores. With mask 5 two bits matter, so each visit counts 2^5 = 32
                // times the load's weight. The 7 must stay the number of bits in a class number.
                const std::uint64_t each = load.weight
                                           << (7 - std::popcount(static_cast<unsigned>(mask)));
                // Walks the subsets of the mask downwards: mask 5 gives 5, 4, 1, 0. The test for 0
                // comes after the sale so that class 0 is counted, and an empty cargo gets its one
                // visit. Four visits of 32 make up the 128 outcomes of the load.
                for (int c = mask;; c = (c - 1) & mask) {
                    dist.add(load.kept + sale_value(load.cargo, market_of_class(economy, c)), each);
                    if (c == 0) break;
                }
            }
        } else {
            Decisions decisions(rule, k, economy);
            BuyingTally tally;
            std::unordered_map<LoadKey, std::size_t, LoadHash> merged;
            std::vector<Load> next;
            for (const Load& load : loads) {
                for (int c = 0; c < MARKET_CLASSES; ++c) {
                    const std::int32_t cash =
                        load.kept + sale_value(load.cargo, market_of_class(economy, c));
                    dist.add(cash, load.weight);
                    const Purchase& p = decisions.at(cash, c, load.cargo);
                    tally.add(p, load.weight);
                    const LoadKey key{rule.kept(k, cash, p), {p.count}};
                    // The value is the place the load will take in `next`, so a repeat finds the
                    // load to add its weight to.
                    const auto [at, fresh] = merged.try_emplace(key, next.size());
                    if (fresh) {
                        next.push_back({static_cast<std::int32_t>(key.kept), p, load.weight});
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

// Follows one random sequence of markets per sample, all from the same purchase at the start, and
// tallies each stop on its own. The decisions outlive a sample, so a state met again costs a
// lookup rather than a new purchase search.
Forecast sampled_forecast(const Galaxy& galaxy, const Start& start, const Run& run,
                          const ForecastOptions& options) {
    const RunRule rule(galaxy, start, run);
    const std::uint16_t n = rule.stops();
    Forecast f;
    f.samples = options.samples;
    f.stops.resize(n + 1);
    const Load leaving = start_of_run(rule, start, f);

    std::vector<CashDistribution> dist(n + 1);
    std::vector<BuyingTally> tallies(n + 1);
    std::vector<Decisions> decisions;
    for (std::uint16_t k = 0; k <= n; ++k)
        decisions.emplace_back(rule, k, economy_at(galaxy, rule, k));
    ByteSource bytes(options.seed);
    for (std::uint64_t s = 0; s < options.samples; ++s) {
        Load load = leaving;
        for (std::uint16_t k = 1; k <= n; ++k) {
            // Taking the low bits gives each class the same chance, as long as MARKET_CLASSES is a
            // power of two that divides 256.
            const int c = bytes.next() & (MARKET_CLASSES - 1);
            const std::uint16_t economy = economy_at(galaxy, rule, k);
            const std::int32_t cash =
                load.kept + sale_value(load.cargo, market_of_class(economy, c));
            dist[k].add(cash);
            if (k == n) break;
            const Purchase& p = decisions[k].at(cash, c, load.cargo);
            tallies[k].add(p, 1);
            load = {rule.kept(k, cash, p), p, 1};
        }
    }
    for (std::uint16_t k = 1; k <= n; ++k) {
        f.stops[k].cash = dist[k].figures();
        if (k < n) f.stops[k].buying = tallies[k].outlook();
    }
    // How far the sampled mean of the end cash may be off: a deviation of 500 over 10000 samples
    // gives 500 / 100 = 5.
    f.standard_error = dist[n].deviation() / std::sqrt(static_cast<double>(options.samples));
    return f;
}

}  // namespace

// Sorts by cash and adds up the weights of equal cash in place: (5,1), (3,2), (5,4) becomes (3,2),
// (5,5). The write position never passes the read position, so no entry is lost before it is read.
// `figures` needs the order for its lowest, highest and percentiles.
void CashDistribution::merge() {
    if (merged_) return;
    std::sort(entries_.begin(), entries_.end());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (kept > 0 && entries_[kept - 1].first == entries_[i].first) {
            entries_[kept - 1].second += entries_[i].second;
        } else {
            entries_[kept++] = entries_[i];
        }
    }
    entries_.resize(kept);
    merged_ = true;
}

Figures CashDistribution::figures() {
    merge();
    Figures f;
    if (entries_.empty()) return f;
    std::uint64_t total = 0;
    double sum = 0;
    for (const auto& [cash, weight] : entries_) {
        total += weight;
        sum += static_cast<double>(cash) * static_cast<double>(weight);
    }
    f.mean = sum / static_cast<double>(total);
    f.lowest = entries_.front().first;
    f.highest = entries_.back().first;
    // The least cash whose outcomes and those below it make up at least the share, counted in
    // whole weights: 10 * below >= total is below / total >= 0.1 without rounding.
    std::uint64_t below = 0;
    bool p10 = false;
    // With cash 10, 20, 30 of weights 1, 8, 1, the total is 10: at 10 the sum gives 10 >= 10, so
    // p10 is 10; at 20 it gives 90 >= 90, so p90 is 20. The two tests are separate because one
    // heavy entry may settle both.
    for (const auto& [cash, weight] : entries_) {
        below += weight;
        if (!p10 && 10 * below >= total) {
            f.p10 = cash;
            p10 = true;
        }
        if (10 * below >= 9 * total) {
            f.p90 = cash;
            break;
        }
    }
    return f;
}

// The sample deviation, with each weight counted as that many outcomes, hence total - 1. Cash of
// 10 and 14 once each has mean 12 and squares 8, so the square root of 8. Fewer than two outcomes
// give 0, which avoids dividing by zero.
double CashDistribution::deviation() {
    merge();
    std::uint64_t total = 0;
    double sum = 0, squares = 0;
    for (const auto& [cash, weight] : entries_) {
        total += weight;
        sum += static_cast<double>(cash) * static_cast<double>(weight);
    }
    if (total < 2) return 0;
    const double mean = sum / static_cast<double>(total);
    for (const auto& [cash, weight] : entries_)
        squares += (cash - mean) * (cash - mean) * static_cast<double>(weight);
    return std::sqrt(squares / static_cast<double>(total - 1));
}

Forecast forecast_run(const Galaxy& galaxy, const Start& start, const Run& run,
                      const ForecastOptions& options) {
    // Asking for the exact forecast is not enough: a longer run is sampled all the same, so the
    // samples and seed in the options still matter. The bound also limits the weights, which grow
    // with every arrival and must fit 64 bits even when `figures` multiplies them by 10.
    if (options.exact && run.legs.size() <= EXACT_STOPS) return exact_forecast(galaxy, start, run);
    return sampled_forecast(galaxy, start, run, options);
}

std::size_t PurchaseMemo::Hash::operator()(const Key& k) const {
    std::uint64_t h = CountsHash{}(Counts{k.sold});
    h = mix(h, static_cast<std::uint64_t>(k.risk));
    h = mix(h, static_cast<std::uint32_t>(k.budget));
    // The economies and the class take a byte each, below the hold, so they do not overlap: hold
    // 20, economies 3 and 5 and class 9 make 0x14030509.
    h = mix(h, std::uint64_t{k.hold} << 24 | std::uint64_t{k.here} << 16 |
                   std::uint64_t{k.next} << 8 | k.market_class);
    return static_cast<std::size_t>(h);
}

// The key names what the purchase is made from, not the stop or the run, so one memo can serve
// many runs that share a pair of economies. Anything more that the rule's choice comes to depend
// on must join the key. Stop `k` needs a next one, whose economy is read.
const Purchase& PurchaseMemo::buy(const RunRule& rule, std::uint16_t k, std::int32_t cash,
                                  int market_class, const Purchase& sold) {
    const Market market = after_selling(market_of_class(rule.economy(k), market_class), sold);
    const BuyLimits limits = rule.limits(k, cash, market);
    const Key key{sold.count,
                  limits.risk,
                  limits.budget,
                  limits.hold,
                  static_cast<std::uint8_t>(rule.economy(k)),
                  static_cast<std::uint8_t>(rule.economy(static_cast<std::uint16_t>(k + 1))),
                  static_cast<std::uint8_t>(market_class)};
    auto found = made_.find(key);
    if (found != made_.end()) return found->second;
    return made_.emplace(key, rule.buy(k, cash, market)).first->second;
}

// Follows the run through each given row of fluctuations, or through every class sequence when
// there are none, and averages the end cash. Passing the same rows for two runs compares them on
// the same draws.
double mean_end_cash(const RunRule& rule, const Start& start,
                     const std::vector<std::array<std::uint8_t, MOST_STOPS>>& fluctuations,
                     PurchaseMemo& memo) {
    const std::uint16_t n = rule.stops();
    const std::int32_t cash0 = sell_all(start.ship, start.market).cash;
    const Purchase p0 = rule.buy(0, cash0, after_selling(start.market, start.ship));
    const Load first{rule.kept(0, cash0, p0), p0, 1};
    // The last arrival counts by its mean: the same mean, and no spread from it.
    const Galaxy& galaxy = generate_galaxy(start.galaxy_number);
    const SaleValues last = mean_sale_values(economy_at(galaxy, rule, n));
    if (n == 1) return first.kept + mean_sale(first.cargo, last);
    double sum = 0;
    std::uint64_t count = 0;
    // A lambda cannot name itself, so it is passed to itself as `self` for the recursion.
    auto follow = [&](auto&& self, const Load& load, std::uint16_t k, const std::uint8_t* bytes,
                      std::uint64_t weight) -> void {
        if (k == n) {
            sum += static_cast<double>(weight) * (load.kept + mean_sale(load.cargo, last));
            count += weight;
            return;
        }
        const std::uint16_t economy = economy_at(galaxy, rule, k);
        auto step = [&](int c, std::uint64_t w) {
            const std::int32_t cash =
                load.kept + sale_value(load.cargo, market_of_class(economy, c));
            // The purchase is copied into the new Load before the recursion, whose deeper calls
            // add to the memo.
            const Purchase& p = memo.buy(rule, k, cash, c, load.cargo);
            self(self, Load{rule.kept(k, cash, p), p, 1}, static_cast<std::uint16_t>(k + 1), bytes,
                 w);
        };
        if (bytes == nullptr) {
            for (int c = 0; c < MARKET_CLASSES; ++c)
                step(c, weight);
        } else {
            // Arrival 1 reads byte 0. The last arrival reads none, so a row needs n - 1 bytes.
            step(bytes[k - 1] & (MARKET_CLASSES - 1), weight);
        }
    };
    // With no rows the paths number MARKET_CLASSES to the power n - 1, so this suits short runs.
    if (fluctuations.empty()) {
        follow(follow, first, 1, nullptr, 1);
    } else {
        for (const auto& f : fluctuations)
            follow(follow, first, 1, f.data(), 1);
    }
    return sum / static_cast<double>(count);
}
