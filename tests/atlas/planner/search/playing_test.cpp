// Runs played through the game library: the forecast holds over many plays, the rule's trades
// are carried out whole, and the planner earns at least what the simple plan does.
#include "planner/search/playing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "io/output.h"
#include "planner/plan/lines.h"
#include "planner/routes/ship_routes.h"
#include "planner/search/search.h"
#include "shell/commands.h"
#include "shell/game.h"
#include "support/game_fixture.h"
#include "support/memory_sink.h"

namespace {

// Under the sanitizers a search and a play take twenty times as long: there the planner
// searches less widely, every other row of a table is played, and 200 times instead of 2000,
// so that each test keeps within half a minute. What is checked holds for whatever run the
// search finds; with fewer plays the observed mean may stray by four of its standard errors
// where that is more than 3%. The release run checks every row 2000 times, within 3%.
#ifdef QV_SANITIZED
constexpr std::uint64_t PLAYS = 200;
constexpr std::size_t EVERY = 2;
#else
constexpr std::uint64_t PLAYS = 2000;
constexpr std::size_t EVERY = 1;
#endif

SearchOptions search_here() {
    SearchOptions options;
#ifdef QV_SANITIZED
    options.beam = 2;
    options.finalists = 4;
    options.trial_samples = 256;
#endif
    return options;
}

struct Row {
    std::uint16_t galaxy, from, stops;
    bool loop, sneak;
};

Shape shape_of(const Row& r) {
    Shape shape;
    shape.stops = r.stops;
    shape.loop = r.loop;
    shape.sneak = r.sneak;
    return shape;
}

std::string name_of(const Row& r) {
    return "galaxy " + std::to_string(r.galaxy) + ", " +
           generate_galaxy(r.galaxy).systems[r.from].name + ", " + std::to_string(r.stops) +
           " stops" + (r.loop ? ", a loop" : "") + (r.sneak ? ", sneaks" : ", jumps");
}

TEST(Playing, TheForecastHoldsOverTwoThousandPlays) {
    // Starts in four galaxies, with and without sneaks and loops, forecast exactly (three
    // stops or fewer) and from samples (four or more).
    const Row rows[] = {{1, 7, 3, false, false}, {1, 7, 3, true, false},    {1, 7, 4, false, true},
                        {2, 20, 3, true, true},  {5, 100, 2, false, false}, {8, 3, 5, false, false},
                        {3, 36, 3, true, false}, {6, 144, 4, true, false}};
    for (std::size_t i = 0; i < std::size(rows); i += EVERY) {
        const Row& r = rows[i];
        SCOPED_TRACE(name_of(r));
        const TravelMap map(generate_galaxy(r.galaxy), r.sneak);
        const Start start = start_at(r.galaxy, r.from, 1000, 20, 70, 0);
        const PlannedRun run = plan_run(map, start, shape_of(r), search_here());
        ASSERT_TRUE(run.found);
        const PlayedFigures played = play_run(run, PLAYS, 16);
        const double forecast = forecast_run(run).end().mean;
        std::printf("  %-44s forecast %8.1f, played %8.1f (%+.2f%%)\n", name_of(r).c_str(),
                    forecast / 10, played.end.mean / 10, 100 * (played.end.mean / forecast - 1));
        const double error = played.end_deviation / std::sqrt(static_cast<double>(PLAYS));
        EXPECT_NEAR(played.end.mean, forecast,
                    PLAYS >= 2000 ? 0.03 * forecast : std::max(0.03 * forecast, 4 * error));
        // Every sale, purchase and fuel the rule asked for was carried out whole, every hop
        // landed where the run goes, and the cash always paid the next leg's fuel.
        EXPECT_EQ(played.cut_trades, 0u);
        EXPECT_EQ(played.lost_ways, 0u);
        EXPECT_EQ(played.short_of_fuel, 0u);
        EXPECT_EQ(played.plays, PLAYS);
    }
}

TEST(Playing, WhatAPlayCouldNotDoIsCounted) {
    // Hand-made one-hop runs from Lave. QUBE is hidden there: "sn qube" finds QUBEEN, and the
    // ship lands on it, a way lost. With no cash and an empty tank, the 7.2 credits of fuel
    // for Diso (3.6 LY) are short, the fuel line is cut, and the jump goes nowhere.
    const Galaxy& galaxy = generate_galaxy(1);
    const auto qube = static_cast<std::uint16_t>(system_index(galaxy, "QUBE"));
    const auto diso = static_cast<std::uint16_t>(system_index(galaxy, "DISO"));
    struct Case {
        const char* what;
        Start start;
        Hop hop;
        std::uint64_t cut_trades, lost_ways, short_of_fuel;
    };
    const Case cases[] = {
        {"a sneak to Diso", start_at(1, 7, 1000, 20, 70, 0), {diso, 36, true}, 0, 0, 0},
        {"a sneak to hidden QUBE", start_at(1, 7, 1000, 20, 70, 0), {qube, 532, true}, 0, 1, 0},
        {"a jump to Diso without fuel or cash",
         start_at(1, 7, 0, 20, 0, 0),
         {diso, 36, false},
         1,
         1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Leg leg;
        leg.from = 7;
        leg.to = c.hop.to;
        leg.hops = {c.hop};
        Shape shape;
        shape.stops = 1;
        shape.sneak = c.hop.sneak;
        const PlayedFigures played = play_run(plan_of_legs(galaxy, c.start, shape, {leg}), 1, 16);
        EXPECT_EQ(played.cut_trades, c.cut_trades);
        EXPECT_EQ(played.lost_ways, c.lost_ways);
        EXPECT_EQ(played.short_of_fuel, c.short_of_fuel);
    }
}

// ---------------------------------------------------------------------------------------
// The simple plan: at every stop, the routes table's top line for the ship's cash, hold and
// tank and the market it finds there; as much of the good as the cash (less the fuel), the
// hold and the stock allow, flown there and sold.

struct SimpleTable {
    MemorySink sink;
    std::unique_ptr<Output> out = std::make_unique<Output>(sink);
    std::unique_ptr<Game> game = std::make_unique<Game>();
    SimpleTable() { sink.keep = false; }
    bool play(const std::string& line) {
        char text[WORD_LEN] = {};
        std::strncpy(text, line.c_str(), WORD_LEN - 1);
        return parse_command(*game, *out, text);
    }
};

PlayedFigures play_simple_plan(const Start& start, std::uint16_t stops, std::uint64_t plays,
                               std::uint64_t seed) {
    const Galaxy& galaxy = generate_galaxy(start.galaxy_number);
    const TravelMap jumps(galaxy, false), sneaks(galaxy, true);
    std::mt19937_64 engine(seed);
    SimpleTable table;
    Game& g = *table.game;
    CashDistribution ends;
    PlayedFigures figures;
    figures.plays = plays;
    for (std::uint64_t p = 0; p < plays; ++p) {
        g = Game{};
        g.galaxy = &galaxy;
        g.galaxy_number = static_cast<std::int16_t>(start.galaxy_number);
        g.ship = start.ship;
        g.dock = {start.system, start.market};
        g.generators.native_generator = 0;
        for (std::uint16_t k = 0; k < stops; ++k) {
            ShipRouteOptions options;
            options.cash = g.ship.cash;
            options.hold = g.ship.holdspace;
            options.tank = g.ship.fuel;
            options.here = g.dock.current_market;
            const std::vector<ShipRoute> routes =
                ship_routes(jumps, sneaks, g.dock.current_system, options);
            // The top line that jumps reach (a hidden system may be found by sneaks alone).
            const auto top_line = std::find_if(routes.begin(), routes.end(),
                                               [](const ShipRoute& r) { return r.jumps > 0; });
            if (top_line == routes.end()) break;
            const ShipRoute& top = *top_line;
            const Leg leg = jumps.leg(g.dock.current_system, top.to);
            const FuelPlan fuel = plan_fuel({leg}, g.ship.fuel);
            if (g.ship.cash < fuel.total_cost) break;
            const Market& m = g.dock.current_market;
            std::int64_t units = m.quantity[top.good];
            if (takes_hold_room(top.good)) units = std::min<std::int64_t>(units, g.ship.holdspace);
            units =
                std::min<std::int64_t>(units, (g.ship.cash - fuel.total_cost) / m.price[top.good]);
            if (fuel.bought[0][0] != 0) table.play(fuel_line(fuel.bought[0][0]));
            if (units > 0) table.play(buy_line(top.good, static_cast<std::uint16_t>(units)));
            for (std::size_t h = 0; h < leg.hops.size(); ++h) {
                if (h > 0 && fuel.bought[0][h] != 0) table.play(fuel_line(fuel.bought[0][h]));
                g.generators.own_generator_state =
                    own_state_drawing(static_cast<std::uint8_t>(engine() & 0xFF));
                if (!table.play(hop_line(galaxy, leg.hops[h]))) ++figures.lost_ways;
            }
            for (std::uint16_t good = 0; good < GOODS_COUNT; ++good) {
                if (g.ship.cargo[good] != 0) table.play(sell_line(good, g.ship.cargo[good]));
            }
        }
        ends.add(g.ship.cash);
    }
    figures.end = ends.figures();
    figures.end_deviation = ends.deviation();
    return figures;
}

TEST(Playing, ThePlannerBeatsTheSimplePlan) {
    // Three stops by jumps from a new game's ship, two starts in each of three galaxies:
    // played the same way, the planner's mean is at least the simple plan's, less two standard
    // errors of the difference. The figures printed are the README's table.
    const Row rows[] = {{1, 7, 3, false, false},   {1, 147, 3, false, false},
                        {2, 20, 3, false, false},  {2, 200, 3, false, false},
                        {5, 100, 3, false, false}, {5, 7, 3, false, false}};
    for (std::size_t i = 0; i < std::size(rows); i += EVERY) {
        const Row& r = rows[i];
        SCOPED_TRACE(name_of(r));
        const TravelMap map(generate_galaxy(r.galaxy), false);
        const Start start = start_at(r.galaxy, r.from, 1000, 20, 70, 0);
        const PlannedRun run = plan_run(map, start, shape_of(r), search_here());
        ASSERT_TRUE(run.found);
        const PlayedFigures planned = play_run(run, PLAYS, 17);
        const PlayedFigures simple = play_simple_plan(start, r.stops, PLAYS, 18);
        const double error = std::sqrt((planned.end_deviation * planned.end_deviation +
                                        simple.end_deviation * simple.end_deviation) /
                                       static_cast<double>(PLAYS));
        std::printf("  | %u | %s | %.1f | %.1f | %+.1f | %.1f |\n", r.galaxy,
                    generate_galaxy(r.galaxy).systems[r.from].name, planned.end.mean / 10,
                    simple.end.mean / 10, (planned.end.mean - simple.end.mean) / 10, error / 10);
        EXPECT_GE(planned.end.mean, simple.end.mean - 2 * error);
        EXPECT_EQ(simple.lost_ways, 0u);
    }
}

}  // namespace
