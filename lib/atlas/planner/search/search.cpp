// The search: a dynamic programme over stops and systems on an estimate, then the finalists
// compared by the rule.
#include "planner/search/search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "planner/records/markets.h"
#include "planner/rule/rule_memo.h"
#include "trade/trading.h"

namespace {

// What the greedy form of the rule earns on the mean, in tenths, leaving a stop of one economy
// for a stop of another with a budget: a table over budgets in steps of a quarter, filled as it
// is read, and read between its steps along a line.
class LegEstimates {
  public:
    explicit LegEstimates(std::uint16_t hold) : hold_(hold) {}

    double gain(std::uint16_t from, std::uint16_t to, double budget) {
        if (budget <= 0) return 0;
        if (budget < FIRST) return at(from, to, 0) * budget / FIRST;
        const double steps = std::log(budget / FIRST) / std::log(RATIO);
        const auto i = static_cast<std::size_t>(steps);
        const double low = at(from, to, i), high = at(from, to, i + 1);
        const double b0 = FIRST * std::pow(RATIO, static_cast<double>(i));
        return low + (high - low) * (budget - b0) / (b0 * (RATIO - 1));
    }

  private:
    static constexpr double FIRST = 40;  // tenths
    static constexpr double RATIO = 1.25;

    double at(std::uint16_t from, std::uint16_t to, std::size_t step) {
        std::vector<double>& row = table_[from * ECONOMY_COUNT + to];
        if (row.size() <= step) row.resize(step + 1, -1);
        if (row[step] >= 0) return row[step];
        const double budget = FIRST * std::pow(RATIO, static_cast<double>(step));
        Sold sold;
        sold.cash = budget > CASH_MAX ? CASH_MAX : static_cast<std::int64_t>(budget);
        sold.hold = hold_;
        double sum = 0;
        for (int c = 0; c < MARKET_CLASSES; ++c) {
            sold.market = market_of_class(from, c);
            sum += static_cast<double>(
                greedy_cargo(rule_input(sold, mean_sale_values(to), 0, 0)).gain);
        }
        row[step] = sum / MARKET_CLASSES / FLUCTUATIONS;
        return row[step];
    }

    std::uint16_t hold_;
    std::array<std::vector<double>, ECONOMY_COUNT * ECONOMY_COUNT> table_;
};

// A partial run at one stop and system, by the way it came.
struct Partial {
    double cash;                 // estimated, in tenths, once sold there
    double score;                // the cash and the fuel left at what it cost
    std::int64_t fuel_paid;      // tenths of a credit
    std::uint16_t tank;          // tenths of a light year
    std::uint16_t before;        // the system of the stop before
    std::uint16_t before_entry;  // its place among the partial runs kept there
};

// kept[k][s]: the partial runs of k stops that end at s, best first.
using Kept = std::vector<std::vector<std::vector<Partial>>>;

// The partial runs of every stop, estimated stop by stop from the start's sale: for each stop
// and system the `beam` of the most estimated cash (at the last stop of a loop, as many as
// there are finalists, since it ends at one system).
Kept estimated_runs(const TravelMap& map, const Start& start, const Shape& shape,
                    const SearchOptions& options, const Sold& sold) {
    const Galaxy& galaxy = map.galaxy();
    const std::uint16_t n = shape.stops;
    LegEstimates estimates(sold.hold);
    Kept kept(n + 1, std::vector<std::vector<Partial>>(SYSTEM_COUNT));
    kept[0][start.system].push_back(
        {static_cast<double>(sold.cash), static_cast<double>(sold.cash), 0, start.ship.fuel, 0, 0});
    // What the start's known market earns for each system's economy and fuel.
    std::map<std::pair<std::uint16_t, std::int64_t>, double> first_gain;
    const auto gain_of_first_leg = [&](std::uint16_t to, std::int64_t fuel) {
        auto [at, fresh] = first_gain.try_emplace({to, fuel}, 0.0);
        if (fresh)
            at->second = static_cast<double>(
                             choose_cargo(rule_input(sold, mean_sale_values(to), fuel, 0)).gain) /
                         FLUCTUATIONS;
        return at->second;
    };
    for (std::uint16_t k = 1; k <= n; ++k) {
        const std::size_t keep =
            k == n && shape.loop ? std::max(options.beam, options.finalists) : options.beam;
        for (std::uint16_t s = 0; s < SYSTEM_COUNT; ++s) {
            const std::vector<Partial>& here = kept[k - 1][s];
            for (std::uint16_t e = 0; e < here.size(); ++e) {
                const Partial& p = here[e];
                for (std::uint16_t t : map.reachable(s)) {
                    if (shape.loop && k == n && t != start.system) continue;
                    const std::uint16_t d = map.jump_distance(s, t);
                    const std::int64_t fuel = fuel_cost(fuel_lacking(p.tank, d));
                    // The start's cash pays it all; a way that buys none is open whatever the cash.
                    const std::int64_t paid = p.fuel_paid + fuel;
                    if (paid > 0 && paid > sold.cash) continue;
                    const double budget = p.cash - static_cast<double>(fuel);
                    const std::uint16_t to = galaxy.systems[t].economy;
                    const double gain = k == 1
                                            ? gain_of_first_leg(to, fuel)
                                            : estimates.gain(galaxy.systems[s].economy, to, budget);
                    Partial next;
                    next.cash = budget + gain;
                    next.tank = tank_after(p.tank, d);
                    next.score = next.cash + static_cast<double>(fuel_cost(next.tank));
                    next.fuel_paid = p.fuel_paid + fuel;
                    next.before = s;
                    next.before_entry = e;
                    std::vector<Partial>& there = kept[k][t];
                    if (there.size() == keep && there.back().score >= next.score) continue;
                    auto at = std::upper_bound(
                        there.begin(), there.end(), next,
                        [](const Partial& a, const Partial& b) { return a.score > b.score; });
                    there.insert(at, next);
                    if (there.size() > keep) there.pop_back();
                }
            }
        }
    }
    return kept;
}

// A partial run at the last stop: its estimate and where it is kept.
struct Finalist {
    double estimate;
    std::uint16_t system, entry;
};

// The partial runs at the last stop of the highest estimate, the highest first (in table
// order where they tie); all of them for one stop.
std::vector<Finalist> finalists_of(const Kept& kept, std::uint16_t n,
                                   const SearchOptions& options) {
    std::vector<Finalist> finalists;
    for (std::uint16_t t = 0; t < SYSTEM_COUNT; ++t) {
        for (std::uint16_t e = 0; e < kept[n][t].size(); ++e)
            finalists.push_back({kept[n][t][e].cash, t, e});
    }
    std::stable_sort(finalists.begin(), finalists.end(),
                     [](const Finalist& a, const Finalist& b) { return a.estimate > b.estimate; });
    if (n > 1) finalists.resize(std::min<std::size_t>(finalists.size(), options.finalists));
    return finalists;
}

// The legs of a finalist, followed back through the stops it came by.
std::vector<Leg> legs_of(const TravelMap& map, const Kept& kept, std::uint16_t n,
                         const Finalist& f) {
    std::vector<Leg> legs(n);
    std::uint16_t t = f.system, e = f.entry;
    for (std::uint16_t k = n; k >= 1; --k) {
        const Partial& p = kept[k][t][e];
        legs[k - 1] = map.leg(p.before, t);
        t = p.before;
        e = p.before_entry;
    }
    return legs;
}

// The arrivals every finalist is compared on beyond two stops (none up to two: exactly). The
// first arrival goes through its markets in turn, a share of the spread the samples need not
// carry.
std::vector<Arrivals> trial_arrivals(const SearchOptions& options) {
    std::mt19937_64 engine(options.trial_seed);
    std::vector<Arrivals> arrivals(options.trial_samples);
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        const std::uint64_t bits = engine();
        for (std::size_t k = 0; k < MOST_STOPS; ++k)
            arrivals[i][k] = static_cast<std::uint8_t>(bits >> (8 * k));
        arrivals[i][0] = static_cast<std::uint8_t>(i % MARKET_CLASSES);
    }
    return arrivals;
}

}  // namespace

PlannedRun plan_run(const TravelMap& map, const Start& start, const Shape& shape,
                    const SearchOptions& options) {
    const Galaxy& galaxy = map.galaxy();
    PlannedRun none;
    none.galaxy = &galaxy;
    none.start = start;
    none.shape = shape;
    const std::uint16_t n = shape.stops;
    const Kept kept = estimated_runs(map, start, shape, options, sell_at_start(start));
    const std::vector<Finalist> finalists = finalists_of(kept, n, options);
    if (finalists.empty()) return none;

    // The finalists compared by the rule, on the same arrivals; the first of the best mean
    // kept.
    const bool exactly = n <= 2;
    const std::vector<Arrivals> arrivals =
        exactly ? std::vector<Arrivals>{} : trial_arrivals(options);
    double best = -1e300;
    PlannedRun chosen = none;
    RuleMemo memo;
    for (const Finalist& f : finalists) {
        PlannedRun run = plan_of_legs(galaxy, start, shape, legs_of(map, kept, n, f));
        if (!run.found) continue;
        const double mean = mean_end_cash(run, arrivals, memo);
        if (mean > best) {
            best = mean;
            chosen = std::move(run);
        }
    }
    if (!chosen.found) return none;
    chosen.search = {finalists.size(), n == 1, exactly};
    return chosen;
}
