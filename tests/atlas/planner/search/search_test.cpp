// The search: the best of every run where they can all be forecast, the shapes it keeps to,
// and what it says when nothing is in reach.
#include "planner/search/search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "planner/plan/forecast.h"
#include "support/game_fixture.h"

namespace {

Shape shape_of(std::uint16_t stops, bool loop, bool sneak) {
    Shape shape;
    shape.stops = stops;
    shape.loop = loop;
    shape.sneak = sneak;
    return shape;
}

// The run of these legs from `start`, at the mean prices of its stops.
PlannedRun run_of(const TravelMap& map, const Start& start, std::vector<Leg> legs) {
    const auto stops = static_cast<std::uint16_t>(legs.size());
    return plan_of_legs(map.galaxy(), start, shape_of(stops, false, map.sneak()), std::move(legs));
}

TEST(Search, OneStopIsTheBestOfEveryDestination) {
    for (const bool sneak : {false, true}) {
        SCOPED_TRACE(sneak ? "sneaks" : "jumps");
        const TravelMap map(generate_galaxy(1), sneak);
        const Start start = start_at(1, 7, 1000, 20, 70, 0);
        Shape shape;
        shape.stops = 1;
        shape.sneak = sneak;
        // With one stop every run is a finalist, however few finalists the others take.
        SearchOptions one;
        one.finalists = 1;
        const PlannedRun plan = plan_run(map, start, shape, one);
        ASSERT_TRUE(plan.found);
        EXPECT_TRUE(plan.search.every_run);
        EXPECT_GT(plan.search.finalists, 1u);
        const Forecast forecast = forecast_run(plan);
        ASSERT_TRUE(forecast.exact);
        double best = 0;
        for (std::uint16_t to : map.reachable(7)) {
            const PlannedRun run = run_of(map, start, {map.leg(7, to)});
            if (!run.found) continue;
            best = std::max(best, forecast_run(run).end().mean);
        }
        EXPECT_DOUBLE_EQ(forecast.end().mean, best);
    }
}

// Every run of `stops` stops among a few systems that only reach each other, forecast exactly.
double best_of_every_run(const TravelMap& map, const Start& start, std::uint16_t stops, bool loop,
                         std::uint64_t& runs) {
    double best = 0;
    std::vector<std::uint16_t> at{start.system};
    auto more = [&](auto&& self) -> void {
        if (at.size() == stops + 1u) {
            if (loop && at.back() != start.system) return;
            std::vector<Leg> legs;
            for (std::size_t k = 1; k < at.size(); ++k)
                legs.push_back(map.leg(at[k - 1], at[k]));
            ++runs;
            best = std::max(best, forecast_run(run_of(map, start, legs)).end().mean);
            return;
        }
        for (std::uint16_t to : map.reachable(at.back())) {
            at.push_back(to);
            self(self);
            at.pop_back();
        }
    };
    more(more);
    return best;
}

TEST(Search, AmongAFewSystemsTheBestOfEveryRun) {
    // BIRERA and four more systems of galaxy 3 reach only each other by jumps: every run of
    // two stops, and of three round the start, can be forecast exactly.
    const TravelMap map(generate_galaxy(3), false);
    const int birera = system_index(map.galaxy(), "BIRERA");
    ASSERT_GE(birera, 0);
    ASSERT_EQ(map.reachable(static_cast<std::uint16_t>(birera)).size(), 4u);
    struct Case {
        std::uint16_t stops;
        bool loop;
        std::uint64_t runs;  // 4 to choose from at each stop, none twice in a row
    };
    for (const Case& c : {Case{2, false, 16}, Case{3, true, 12}}) {
        SCOPED_TRACE(std::to_string(c.stops) + (c.loop ? " stops round" : " stops"));
        const Start start = start_at(3, static_cast<std::uint16_t>(birera), 1000, 20, 70, 0);
        const PlannedRun plan = plan_run(map, start, shape_of(c.stops, c.loop, false));
        ASSERT_TRUE(plan.found);
        std::uint64_t runs = 0;
        const double best = best_of_every_run(map, start, c.stops, c.loop, runs);
        EXPECT_EQ(runs, c.runs);
        const double mine = forecast_run(plan).end().mean;
        // Exactly the best, or within the sampled comparison's reach of it.
        EXPECT_GE(mine, c.stops <= 2 ? best : 0.99 * best);
        EXPECT_LE(mine, best + 1e-6);
    }
}

TEST(Search, RunsKeepToTheirShape) {
    struct Case {
        std::uint16_t galaxy, from, stops;
        bool loop, sneak;
    };
    const Case cases[] = {{1, 7, 3, false, false},
                          {1, 7, 4, true, false},
                          {2, 20, 2, true, true},
                          {5, 100, 5, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("galaxy " + std::to_string(c.galaxy) + " from " + std::to_string(c.from));
        const TravelMap map(generate_galaxy(c.galaxy), c.sneak);
        const Start start = start_at(c.galaxy, c.from, 1000, 20, 70, 0);
        const PlannedRun plan = plan_run(map, start, shape_of(c.stops, c.loop, c.sneak));
        ASSERT_TRUE(plan.found);
        ASSERT_EQ(plan.legs.size(), c.stops);
        std::uint16_t at = c.from;
        for (const Leg& leg : plan.legs) {
            EXPECT_EQ(leg.from, at);
            EXPECT_NE(leg.to, at);  // a system may come back, but not at once
            for (const Hop& hop : leg.hops)
                EXPECT_EQ(hop.sneak, c.sneak);
            at = leg.to;
        }
        if (c.loop) {
            EXPECT_EQ(at, c.from);
        }
        EXPECT_GE(sell_at_start(start).cash, plan.fuel.total_cost);
        const Forecast forecast = forecast_run(plan);
        EXPECT_EQ(forecast.exact, c.stops <= EXACT_STOPS);
        // The finalists, as many as asked (at a loop's end too), compared exactly for up to
        // two stops.
        EXPECT_EQ(plan.search.finalists, SearchOptions{}.finalists);
        EXPECT_EQ(plan.search.compared_exactly, c.stops <= 2);
        EXPECT_GT(forecast.end().mean, start.ship.cash);
    }
}

// The start's cash pays the fuel of every leg together: a run whose legs' fuel the cash pays
// one at a time but not in all is not among the runs compared. From Lave with 15.0 credits
// and an empty tank, every tenth of a light year is bought at 0.2 credits, so a run of two
// legs can fly 75 tenths at most; the runs compared are some of those, worked out here.
TEST(Search, TheStartsCashPaysTheFuelOfAllTheLegs) {
    const TravelMap map(generate_galaxy(1), false);
    const Start start = start_at(1, 7, 150, 20, 0, 0);
    std::uint64_t within_the_cash = 0;
    for (const std::uint16_t first : map.reachable(7)) {
        for (const std::uint16_t second : map.reachable(first)) {
            const int tenths = map.jump_distance(7, first) + map.jump_distance(first, second);
            if (2 * tenths <= 150) ++within_the_cash;
        }
    }
    ASSERT_GT(within_the_cash, 0u);
    const PlannedRun run = plan_run(map, start, shape_of(2, false, false));
    ASSERT_TRUE(run.found);
    EXPECT_LE(run.fuel.total_cost, 150);
    EXPECT_LE(run.search.finalists, within_the_cash);
}

// With room for every run of two stops, the search compares them all and keeps the one whose
// mean at the end, worked out exactly, is the most: the best of every run, each scored here.
TEST(Search, OfEveryRunComparedTheRichestIsKept) {
    SearchOptions everything;
    everything.beam = SYSTEM_COUNT;
    everything.finalists = 65535;
    // Two small clusters of systems, all of whose runs are few: five systems of galaxy 3 about
    // BIRERA, and twenty-seven of galaxy 7; from three of them (with 30.0 or 100.0 credits) the
    // run of the highest estimate is not the richest.
    const struct {
        std::uint16_t galaxy, system;
        std::int32_t cash;
    } starts[] = {{3, 36, 1000}, {7, 27, 300}, {7, 137, 1000}, {7, 229, 1000}};
    for (const auto& [galaxy, home, cash] : starts) {
        SCOPED_TRACE("galaxy " + std::to_string(galaxy) + ", system " + std::to_string(home));
        const TravelMap map(generate_galaxy(galaxy), false);
        const Start start = start_at(galaxy, home, cash, 20, 70, 0);
        RuleMemo memo;
        double best = -1;
        int at_best = 0;
        std::vector<Leg> best_legs;
        for (const std::uint16_t first : map.reachable(home)) {
            for (const std::uint16_t second : map.reachable(first)) {
                const PlannedRun run =
                    run_of(map, start, {map.leg(home, first), map.leg(first, second)});
                if (!run.found) continue;
                const double mean = mean_end_cash(run, {}, memo);
                if (mean > best + 1e-9) {
                    best = mean;
                    at_best = 0;
                    best_legs = run.legs;
                }
                if (std::abs(mean - best) <= 1e-9) ++at_best;
            }
        }
        ASSERT_GT(best, 0);
        const PlannedRun kept = plan_run(map, start, shape_of(2, false, false), everything);
        ASSERT_TRUE(kept.found);
        EXPECT_NEAR(mean_end_cash(kept, {}, memo), best, 1e-9);
        if (at_best == 1) {
            EXPECT_EQ(kept.legs[0].to, best_legs[0].to);
            EXPECT_EQ(kept.legs[1].to, best_legs[1].to);
        }
    }
}

TEST(Search, NothingInReach) {
    struct Case {
        const char* what;
        std::uint16_t galaxy, from;
        std::int32_t cash;
        std::uint16_t fuel, stops;
        bool sneak;
        bool found;
    };
    const Case cases[] = {
        {"ORESRATI has no system within a tank", 8, 162, 1000, 70, 2, false, false},
        {"a sneak leaves it", 8, 162, 1000, 70, 2, true, true},
        {"no fuel and no money", 1, 7, 0, 0, 1, false, false},
        // Diso is 3.6 LY from Lave: there on the tank, but not there and back.
        {"no money, the fuel for Diso", 1, 7, 0, 70, 1, false, true},
        {"no money, the fuel for Diso, and back", 1, 7, 0, 36, 2, false, false},
        {"no money, no fuel, but sneaks", 1, 7, 0, 0, 3, true, true},
        // 0.8 credits pays 0.4 LY, and no system is that near.
        {"no fuel, and the money for a short hop", 1, 7, 8, 0, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TravelMap map(generate_galaxy(c.galaxy), c.sneak);
        const Start start = start_at(c.galaxy, c.from, c.cash, 20, c.fuel, 0);
        EXPECT_EQ(plan_run(map, start, shape_of(c.stops, false, c.sneak)).found, c.found);
    }
}

}  // namespace
