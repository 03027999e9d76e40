// The forecast: its figures, the fuel a run buys, and the exact forecast against every
// combination of arrivals played one by one.
#include "planner/plan/forecast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "market/commodities.h"
#include "market/market_generation.h"
#include "planner/records/markets.h"
#include "planner/search/search.h"
#include "support/game_fixture.h"

namespace {

TEST(Forecast, ADistributionMergesItsOutcomesAsTheyCome) {
    // A million outcomes of three sums: what it holds stays near the page's worth (4,096) it
    // lets pile up before it merges, not a million; and the figures are the three sums'.
    CashDistribution d;
    for (int i = 0; i < 1000000; ++i)
        d.add(1000 + 10 * (i % 3));
    EXPECT_LE(d.held(), 4096u + 3u);
    const Figures f = d.figures();
    EXPECT_EQ(d.held(), 3u);
    EXPECT_EQ(f.lowest, 1000);
    EXPECT_EQ(f.highest, 1020);
    EXPECT_DOUBLE_EQ(f.mean, 1010.0 - 10.0 / 1000000);  // one 1000 more than of the others
}

TEST(Forecast, FiguresOfADistribution) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::int64_t, std::uint64_t>> outcomes;
        double mean;
        std::int64_t p10, p90, lowest, highest;
        double deviation;  // over the weights less one
    };
    const Case cases[] = {
        // Ten alike: a tenth of them is the first, nine tenths the ninth.
        {"ten values",
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}},
         5.5,
         1,
         9,
         1,
         10,
         std::sqrt(82.5 / 9)},  // 2 * (4.5^2 + 3.5^2 + 2.5^2 + 1.5^2 + 0.5^2) = 82.5
        // The weights: 1 of 10 at 100 is exactly a tenth.
        {"weighted",
         {{300, 1}, {200, 8}, {100, 1}},
         200,
         100,
         200,
         100,
         300,
         std::sqrt(20000.0 / 9)},
        // Just under a tenth at the bottom does not make the 10th percentile.
        {"a thin tail",
         {{-50, 9}, {0, 91}},
         -4.5,
         0,
         0,
         -50,
         0,
         std::sqrt((9 * 45.5 * 45.5 + 91 * 4.5 * 4.5) / 99)},
        {"one value", {{42, 7}}, 42, 42, 42, 42, 42, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CashDistribution d;
        for (const auto& [cash, weight] : c.outcomes)
            d.add(cash, weight);
        const Figures f = d.figures();
        EXPECT_DOUBLE_EQ(f.mean, c.mean);
        EXPECT_EQ(f.p10, c.p10);
        EXPECT_EQ(f.p90, c.p90);
        EXPECT_EQ(f.lowest, c.lowest);
        EXPECT_EQ(f.highest, c.highest);
        EXPECT_NEAR(d.deviation(), c.deviation, 1e-9);
    }
}

TEST(Forecast, FuelIsBoughtAsLateAsItIsNeeded) {
    // A tank of 3.0 LY, then two jumps of 4.0 and 5.0 and a sneak, then a jump of 2.0: 1.0
    // before the first, 5.0 before the second, nothing for the sneak, 2.0 for the last.
    Leg a, b;
    a.hops = {{1, 40, false}, {2, 50, false}};
    b.hops = {{3, 300, true}, {4, 20, false}};
    const FuelPlan plan = plan_fuel({a, b}, 30);
    EXPECT_EQ(plan.bought[0], (std::vector<std::uint16_t>{10, 50}));
    EXPECT_EQ(plan.bought[1], (std::vector<std::uint16_t>{0, 20}));
    EXPECT_EQ(plan.leg_cost, (std::vector<std::int64_t>{120, 40}));  // 0.2 credits a tenth
    EXPECT_EQ(plan.total_cost, 160);
}

// What the rule bought at the first stop after the start, over every combination.
struct FirstStopBuying {
    std::uint64_t arrivals = 0, nothing = 0;
    std::array<std::uint64_t, GOODS_COUNT> buying{};
    std::array<double, GOODS_COUNT> units{};
    std::map<std::array<std::uint16_t, GOODS_COUNT>, std::pair<std::uint64_t, Purchase>> often;
};

// The rule's purchase at stop k with this cash and free hold, at this market once sold.
Purchase bought_at(const PlannedRun& run, std::uint16_t k, std::int64_t cash, std::uint16_t hold,
                   const Market& market) {
    Sold sold;
    sold.cash = cash;
    sold.hold = hold;
    sold.market = market;
    return choose_cargo(run.rule.input(k, sold));
}

// The cash at the end for every combination of the arrivals' fluctuation bytes, each arrival
// playing the rule on the market the game would generate there, after the sale.
CashDistribution every_outcome(const PlannedRun& run, FirstStopBuying* first = nullptr) {
    const Start& start = run.start;
    const Galaxy& galaxy = *run.galaxy;
    const std::uint16_t n = run.stops();
    // The start's cargo sold: its cash, and the hold it frees.
    std::int64_t cash0 = start.ship.cash;
    std::uint16_t hold = start.ship.holdspace;
    Market start_market = start.market;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        cash0 += start.ship.cargo[g] * start.market.price[g];
        if (takes_hold_room(g)) hold = static_cast<std::uint16_t>(hold + start.ship.cargo[g]);
        start_market.quantity[g] =
            static_cast<std::uint16_t>(start_market.quantity[g] + start.ship.cargo[g]);
    }
    CashDistribution end;
    std::vector<int> bytes(n, 0);
    for (;;) {
        std::int64_t cash = cash0;
        Purchase cargo = bought_at(run, 0, cash, hold, start_market);
        cash -= run.fuel.leg_cost[0] + cargo.cost;
        for (std::uint16_t k = 1; k <= n; ++k) {
            const Market found = generate_market(static_cast<std::uint8_t>(bytes[k - 1]),
                                                 galaxy.systems[run.system(k)]);
            for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
                cash += cargo.count[g] * found.price[g];
            if (k == n) break;
            Market after = found;
            for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
                after.quantity[g] = static_cast<std::uint16_t>(after.quantity[g] + cargo.count[g]);
            cargo = bought_at(run, k, cash, hold, after);
            cash -= run.fuel.leg_cost[k] + cargo.cost;
            if (k == 1 && first != nullptr) {
                ++first->arrivals;
                if (cargo.empty()) ++first->nothing;
                for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
                    if (cargo.count[g] == 0) continue;
                    ++first->buying[g];
                    first->units[g] += cargo.count[g];
                }
                auto& seen = first->often[cargo.count];
                ++seen.first;
                seen.second = cargo;
            }
        }
        end.add(cash);
        std::size_t k = 0;
        while (k < bytes.size() && ++bytes[k] == 256)
            bytes[k++] = 0;
        if (k == bytes.size()) break;
    }
    return end;
}

// The run from `start` through the systems named, by the map's ways.
PlannedRun run_through(const TravelMap& map, const Start& start,
                       std::initializer_list<const char*> names) {
    std::vector<Leg> legs;
    std::uint16_t from = start.system;
    for (const char* name : names) {
        const int to = system_index(map.galaxy(), name);
        legs.push_back(map.leg(from, static_cast<std::uint16_t>(to)));
        from = static_cast<std::uint16_t>(to);
    }
    Shape shape;
    shape.stops = static_cast<std::uint16_t>(legs.size());
    shape.sneak = map.sneak();
    return plan_of_legs(map.galaxy(), start, shape, std::move(legs));
}

TEST(Forecast, ExactForecastIsEveryCombinationOfArrivals) {
    const TravelMap jumps(generate_galaxy(1), false);
    const TravelMap sneaks(generate_galaxy(1), true);
    Start loaded = start_at(1, 7, 1000, 0, 70, 0);
    loaded.ship.cargo[0] = 10;  // 10 t of Food, sold at the start for 3.6 each
    loaded.ship.cargo[13] = 5;  // and 5 kg of Gold for 36.8
    struct Case {
        const char* what;
        PlannedRun run;
        // Lave's Food at the start's fluctuation f (economy 5): 4 * (19 + (f & 1) - 10)
        // tenths, and 6 + (f & 1) + 10 t on offer.
        std::uint16_t food_price, food_stock;
    };
    const Case cases[] = {
        {"one jump from a new game",
         run_through(jumps, start_at(1, 7, 1000, 20, 70, 0), {"ZAONCE"}), 36, 16},
        {"beyond a tank, with little fuel and more cash",
         run_through(jumps, start_at(1, 7, 5000, 30, 20, 9), {"QUTIRI"}), 40, 17},
        {"a sneak with a wide hold",
         run_through(sneaks, start_at(1, 7, 20000, 300, 70, 200), {"ISINOR"}), 36, 16},
        {"two stops, the fuel of the second kept from the first",
         run_through(jumps, start_at(1, 7, 300, 20, 0, 0), {"LEESTI", "LAVE"}), 36, 16},
        {"two stops, what is bought at the first varying with its market",
         run_through(jumps, start_at(1, 7, 1000, 20, 70, 0), {"ZAONCE", "LAVE"}), 36, 16},
        {"two stops, two cargos bought at the first as often as each other",
         run_through(jumps, start_at(1, 7, 5000, 20, 70, 0), {"REORTE", "LAVE"}), 36, 16},
        {"a cargo aboard at the start, sold there first",
         run_through(jumps, loaded, {"ZAONCE", "LAVE"}), 36, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Start& start = c.run.start;
        EXPECT_EQ(start.market.price[0], c.food_price);
        EXPECT_EQ(start.market.quantity[0], c.food_stock);
        ASSERT_TRUE(c.run.found);
        const Forecast f = forecast_run(c.run);
        ASSERT_TRUE(f.exact);
        ASSERT_EQ(f.stops.size(), c.run.legs.size() + 1u);
        FirstStopBuying bought;
        CashDistribution all = every_outcome(c.run, &bought);
        const Figures want = all.figures();
        if (c.run.legs.size() > 1) {
            // The first stop's buying: each good's share of the arrivals and its mean units
            // where bought, the share that buys nothing, and the most frequent cargo (of
            // equally frequent ones, the first in the rule's order).
            const BuyingOutlook& b = f.stops[1].buying;
            const double total = static_cast<double>(bought.arrivals);
            EXPECT_DOUBLE_EQ(b.nothing_share, static_cast<double>(bought.nothing) / total);
            for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
                EXPECT_DOUBLE_EQ(b.share[g], static_cast<double>(bought.buying[g]) / total) << g;
                EXPECT_DOUBLE_EQ(b.units[g],
                                 bought.buying[g] == 0
                                     ? 0.0
                                     : bought.units[g] / static_cast<double>(bought.buying[g]))
                    << g;
            }
            std::uint64_t most = 0;
            Purchase likely;
            for (const auto& [counts, seen] : bought.often) {
                if (seen.first > most || (seen.first == most && goes_before(seen.second, likely))) {
                    most = seen.first;
                    likely = seen.second;
                }
            }
            EXPECT_EQ(b.likely.count, likely.count);
            EXPECT_DOUBLE_EQ(b.likely_share, static_cast<double>(most) / total);
        }
        EXPECT_NEAR(f.end().mean, want.mean, 1e-6);
        EXPECT_EQ(f.end().p10, want.p10);
        EXPECT_EQ(f.end().p90, want.p90);
        EXPECT_EQ(f.end().lowest, want.lowest);
        EXPECT_EQ(f.end().highest, want.highest);
        // The search's mean of the same run, exactly, is the same.
        RuleMemo memo;
        EXPECT_NEAR(mean_end_cash(c.run, {}, memo), want.mean, 1e-6);
        if (c.run.legs.size() == 2) {
            // And so is its mean over the first arrival's classes, each once, given as samples.
            std::vector<Arrivals> classes(MARKET_CLASSES);
            for (int k = 0; k < MARKET_CLASSES; ++k)
                classes[k][0] = static_cast<std::uint8_t>(k);
            RuleMemo again;
            EXPECT_NEAR(mean_end_cash(c.run, classes, again), want.mean, 1e-6);
        }
    }
}

TEST(Forecast, SamplesAgreeWithTheExactForecast) {
    // Three stops, forecast exactly and from 16,384 samples: the means within four standard
    // errors, the percentiles within a few credits of a spread of hundreds.
    const TravelMap jumps(generate_galaxy(1), false);
    const PlannedRun run =
        run_through(jumps, start_at(1, 7, 1000, 20, 70, 0), {"ZAONCE", "LAVE", "ZAONCE"});
    const Forecast exact = forecast_run(run);
    ForecastOptions sampled;
    sampled.exact = false;
    const Forecast s = forecast_run(run, sampled);
    ASSERT_TRUE(exact.exact);
    ASSERT_FALSE(s.exact);
    EXPECT_EQ(s.samples, FORECAST_SAMPLES);
    EXPECT_GT(s.standard_error, 0);
    EXPECT_NEAR(s.end().mean, exact.end().mean, 4 * s.standard_error);
    const double spread = static_cast<double>(exact.end().p90 - exact.end().p10);
    EXPECT_NEAR(s.end().p10, exact.end().p10, 0.05 * spread);
    EXPECT_NEAR(s.end().p90, exact.end().p90, 0.05 * spread);
    for (std::size_t k = 1; k < exact.stops.size(); ++k)
        EXPECT_NEAR(s.stops[k].cash.mean, exact.stops[k].cash.mean,
                    0.01 * exact.stops[k].cash.mean);
}

// Two runs that only the names of their systems tell apart (by sneaks, which burn nothing,
// through systems of the same economies) are sampled apart: drawn alike their forecasts would
// be the same figure for figure. Each is the same when made again.
TEST(Forecast, TwoRunsAreSampledApart) {
    const TravelMap sneaks(generate_galaxy(1), true);
    const Start start = start_at(1, 7, 1000, 20, 70, 0);
    // BIARGE and TIRAOR are Rich Ind, SOTIQU and ORGETIBE Poor Agri, TIBEDIED and RETILA
    // Poor Ind. Three stops: with two, every sample block goes through every market of the
    // first stop and the last counts exactly, so any draws give the exact mean.
    const PlannedRun one = run_through(sneaks, start, {"BIARGE", "SOTIQU", "TIBEDIED"});
    const PlannedRun other = run_through(sneaks, start, {"TIRAOR", "ORGETIBE", "RETILA"});
    for (std::uint16_t k = 1; k <= 3; ++k)
        ASSERT_EQ(one.economy(k), other.economy(k)) << k;
    ForecastOptions sampled;
    sampled.exact = false;
    const Forecast a = forecast_run(one, sampled), b = forecast_run(other, sampled);
    EXPECT_NE(a.end().mean, b.end().mean);
    EXPECT_EQ(forecast_run(one, sampled).end().mean, a.end().mean);
    // Drawn apart, both are near the one exact forecast they share.
    const Forecast exact = forecast_run(one);
    EXPECT_EQ(exact.end().mean, forecast_run(other).end().mean);
    EXPECT_NEAR(a.end().mean, exact.end().mean, 4 * a.standard_error);
    EXPECT_NEAR(b.end().mean, exact.end().mean, 4 * b.standard_error);
}

TEST(Forecast, SampledForecastsAgreeWithTheExactOnAverage) {
    // Eighteen runs of three stops, forecast exactly and from samples. Each sampled mean
    // errs a little, but over the runs the errors must not lean one way: with the same draws
    // for every run, every system's prices swing with the same bits of the fluctuation, and
    // the forecasts leaned low together (all eighteen below, by 0.6% on the mean).
    struct Row {
        std::uint16_t galaxy, from;
    };
    const Row rows[] = {{1, 7},   {1, 147}, {2, 20},  {2, 200}, {3, 36},  {4, 50},
                        {5, 100}, {5, 7},   {6, 144}, {7, 77},  {8, 3},   {1, 99},
                        {2, 99},  {3, 99},  {4, 10},  {6, 10},  {7, 200}, {8, 100}};
#ifdef QV_SANITIZED
    const std::size_t every = 3;
#else
    const std::size_t every = 1;
#endif
    double relative = 0;
    int below = 0, runs = 0;
    for (std::size_t i = 0; i < std::size(rows); i += every) {
        const TravelMap jumps(generate_galaxy(rows[i].galaxy), false);
        Shape shape;
        shape.stops = 3;
        const PlannedRun run =
            plan_run(jumps, start_at(rows[i].galaxy, rows[i].from, 1000, 20, 70, 0), shape);
        ASSERT_TRUE(run.found);
        ForecastOptions sampled;
        sampled.exact = false;
        const double exact = forecast_run(run).end().mean;
        const double mean = forecast_run(run, sampled).end().mean;
        relative += mean / exact - 1;
        below += mean < exact ? 1 : 0;
        ++runs;
    }
    EXPECT_LT(std::abs(relative / runs), 0.0015);
    EXPECT_GE(below, runs / 5);
    EXPECT_LE(below, runs - runs / 5);
}

TEST(Forecast, NoSaleCanLeaveTheFuelHomeUnpaid) {
    // 60.0 credits and an empty tank at Lave, for Reorte and back: 8.8 of fuel each way,
    // 51.2 to spend. Narcotics cost 49.6 and fetch 58.4 at Reorte on the mean, but their price
    // there, 4 * ((235 + (f & 0x78) + 29 * 7) mod 256), wraps round to as little as 2.4: one
    // of them could leave 60.0 - 8.8 - 49.6 + 2.4 = 4.0 credits at Reorte, short of the 8.8
    // home. The rule buys a tonne of Alloys instead: 33.2 here, never less than 34.0 there.
    const TravelMap jumps(generate_galaxy(1), false);
    const Forecast f =
        forecast_run(run_through(jumps, start_at(1, 7, 600, 20, 0, 0), {"REORTE", "LAVE"}));
    const Purchase& first = f.stops[0].buying.likely;
    EXPECT_EQ(first.count[6], 0);  // Narcotics
    EXPECT_EQ(first.count[9], 1);  // Alloys
    EXPECT_GE(f.stops[1].cash.lowest, 88);
    EXPECT_GE(f.end().lowest, 0);
}

TEST(Forecast, WhatTheRuleBuysOverTheArrivals) {
    // From a new game at Lave, the start's purchase is known: the one cargo, every time.
    const TravelMap jumps(generate_galaxy(1), false);
    const Forecast f =
        forecast_run(run_through(jumps, start_at(1, 7, 1000, 20, 70, 0), {"ZAONCE", "LAVE"}));
    EXPECT_EQ(f.stops[0].buying.likely_share, 1.0);
    EXPECT_FALSE(f.stops[0].buying.likely.empty());
    // At the stop after, shares of arrivals: each between none and all, the likeliest one of
    // them, and nothing bought at the last stop.
    const BuyingOutlook& b = f.stops[1].buying;
    EXPECT_GT(b.likely_share, 0);
    EXPECT_LE(b.likely_share, 1);
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        EXPECT_GE(b.share[g], 0);
        EXPECT_LE(b.share[g], 1);
        if (b.likely.count[g] > 0) {
            EXPECT_GE(b.share[g], b.likely_share);
        }
    }
    EXPECT_EQ(f.stops[2].buying.likely_share, 0);
    // With 10 t of Food and 5 kg of Gold aboard and no hold free, the start sells them first:
    // 100.0 + 10 * 3.6 + 5 * 36.8 = 320.0 credits, and the Food's 10 t of hold to fill, the
    // Gold taking none.
    Start loaded = start_at(1, 7, 1000, 0, 70, 0);
    loaded.ship.cargo[0] = 10;
    loaded.ship.cargo[13] = 5;
    const Forecast l = forecast_run(run_through(jumps, loaded, {"ZAONCE"}));
    EXPECT_EQ(l.stops[0].cash.mean, 3200);
    int tonnes = 0;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
        tonnes += takes_hold_room(g) ? l.stops[0].buying.likely.count[g] : 0;
    EXPECT_LE(tonnes, 10);
    EXPECT_GT(tonnes, 0);
}

}  // namespace
