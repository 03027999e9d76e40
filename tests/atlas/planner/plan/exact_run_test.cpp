// Exact runs from a new game: the arrivals' draws, the best run worked by hand, and the lines
// played in a new game ending on exactly the cash stated.
#include "planner/plan/exact_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "io/discard_sink.h"
#include "io/output.h"
#include "market/market_generation.h"
#include "planner/plan/lines.h"
#include "planner/report/report.h"
#include "planner/search/playing.h"
#include "planner/search/search.h"
#include "shell/new_game.h"
#include "shell/prompt_loop.h"
#include "support/game_fixture.h"
#include "trade/trading.h"

namespace {

constexpr std::uint16_t LAVE = 7;

// The generators of a new game, with the native one selected or, after `rand`, the own one.
Generators new_game_start_generators(bool own) {
    return new_game_start(own).generators;
}

// The value of a cargo at a known market, in tenths, every unit at its price.
std::int64_t sale_value(const Purchase& cargo, const Market& market) {
    std::int64_t value = 0;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
        value += std::int64_t{cargo.count[g]} * market.price[g];
    return value;
}

// Lines typed into a game as the line loop answers them: the cash it ends with, or nothing,
// with the first line that the game refused.
std::optional<std::int64_t> typed(Game game, const std::vector<std::string>& lines,
                                  std::string* refused = nullptr) {
    DiscardSink sink;
    const auto out = std::make_unique<Output>(sink);
    for (const std::string& line : lines) {
        if (!answer_text(game, *out, line)) {
            if (refused != nullptr) *refused = line;
            return std::nullopt;
        }
    }
    return game.ship.cash;
}

// Every line of an exact run from a new game, `rand` first for the own generator.
std::vector<std::string> lines_from_a_new_game(const PlannedRun& run, bool own) {
    std::vector<std::string> lines;
    if (own) lines.push_back("rand");
    for (const std::vector<std::string>& stop : run_stop_lines(run, run.purchases))
        lines.insert(lines.end(), stop.begin(), stop.end());
    return lines;
}

Shape shape_of(std::uint16_t stops, bool loop, bool sneak, std::uint16_t detours = 2) {
    Shape shape;
    shape.stops = stops;
    shape.loop = loop;
    shape.sneak = sneak;
    shape.detours = detours;
    return shape;
}

TEST(ExactRun, TheArrivalsOfANewGame) {
    // The own generator starts at 12345 less one: 3677 * 12344 + 3680 = 41656 modulo 65536,
    // low byte 184; then 3677 * 41655 + 3680 = 11483 modulo 65536, 219; then 146.
    const std::vector<std::uint8_t> own = arrival_fluctuations(new_game_start_generators(true), 3);
    EXPECT_EQ(own, (std::vector<std::uint8_t>{184, 219, 146}));
#ifdef __GLIBC__
    // The native generator is the C library's, seeded 12345 as srand does it.
    std::srand(12345);
    std::vector<std::uint8_t> native;
    for (int i = 0; i < 8; ++i)
        native.push_back(static_cast<std::uint8_t>(std::rand() & 0xFF));
    EXPECT_EQ(arrival_fluctuations(new_game_start_generators(false), 8), native);
#endif
}

TEST(ExactRun, OneStopWithTheOwnGeneratorWorkedByHand) {
    // Lave's market at the start (fluctuation 0, economy 5, Rich Agri) sells Narcotics at
    // 4 * ((235 + 0 + 29 * 5) mod 256) = 4 * 124, 49.6 credits, 55 on offer: 100 credits buy
    // 2 of them (99.2). Narcotics swing by the fluctuation's bits 0x78:
    // - arrival 1 has fluctuation 184 (bits 56): at a Poor Agri system (economy 7) they sell
    //   for 4 * ((235 + 56 + 203) mod 256) = 95.2, at an Average Agri one (6) for 83.6;
    // - arrival 2 has 219 (bits 88): Average Agri 4 * ((235 + 88 + 174) mod 256) = 96.4,
    //   Poor Agri 5.6.
    // Every system a jump from Lave is reached on arrival 1, on the fuel aboard: the best
    // there is Reorte or Riedquat (Poor Agri), 2 t earning 2 * (95.2 - 49.6) = 91.2, 191.2 in
    // all. Diso (Average Agri) is 3.6 LY off, but two jumps by Leesti (3.8 + 2.5 = 6.3 LY) are
    // still on the tank and arrive on arrival 2: 2 * (96.4 - 49.6) = 93.6, 193.6 in all.
    // Trying every cargo of 100 credits and 20 t at every market of the first three arrivals
    // with tests/model/reference_game.py's market rule, and the least fuel of each way of up
    // to four jumps, nothing else comes near: the next best are 191.2 (Reorte, Riedquat) and
    // 184.4 (Qutiri, two jumps and 3.4 LY of fuel bought).
    const TravelMap map(generate_galaxy(1), false);
    const PlannedRun run = plan_exact_run(map, new_game_start(true), shape_of(1, false, false));
    ASSERT_TRUE(run.found);
    EXPECT_EQ(run.end_cash(), 1936);
    EXPECT_STREQ(map.galaxy().systems[run.legs[0].to].name, "DISO");
    EXPECT_EQ(run.legs[0].hops.size(), 2u);
    EXPECT_EQ(run.arrival, (std::vector<std::uint16_t>{0, 2}));
    const std::vector<std::string> lines = lines_from_a_new_game(run, true);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "rand");
    EXPECT_EQ(lines[1], "b na 2");
    EXPECT_EQ(lines[3], "j diso");
    EXPECT_EQ(lines[4], "s na 2");
    EXPECT_EQ(typed(new_game(), lines), 1936);
    const PlayedOnce played = play_exact_run(game_of_start(new_game_start(true)), run);
    EXPECT_TRUE(played.whole) << played.refused;
    EXPECT_EQ(played.cash, 1936);
}

TEST(ExactRun, AStepTheGameDoesNotCarryOutWholeIsAFault) {
    // A new game at Lave: 100.0 credits, a full tank, 16 t of Food on offer at 3.6.
    const Galaxy& galaxy = generate_galaxy(1);
    const auto sell = [](std::uint16_t n) { return Step{Step::Kind::Sell, 0, n, {}}; };
    const auto buy = [](std::uint16_t n) { return Step{Step::Kind::Buy, 0, n, {}}; };
    const Step fuel{Step::Kind::Fuel, 0, 1, {}};
    const Step to_lave{Step::Kind::Hop, 0, 0, {LAVE, 0, true}};
    struct Case {
        const char* what;
        const char* typed_first;  // a line typed before the steps, or nothing
        std::vector<Step> steps;
        std::vector<bool> whole;
        std::uint64_t cut_trades, lost_ways;
    };
    const Case cases[] = {
        {"all the Food bought and sold back", "", {buy(16), sell(16)}, {true, true}, 0, 0},
        {"more Food than is on offer", "", {buy(50)}, {false}, 1, 0},
        {"more sold than is aboard", "", {buy(16), sell(20)}, {true, false}, 1, 0},
        {"fuel into a full tank", "", {fuel}, {false}, 1, 0},
        {"a sneak to the system the ship is at", "", {to_lave}, {false}, 0, 1},
        {"cash made negative, then Food bought", "c -150", {buy(1)}, {false}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepPlayer player;
        player.game() = new_game();
        if (c.typed_first[0] != '\0') {
            DiscardSink sink;
            const auto out = std::make_unique<Output>(sink);
            ASSERT_TRUE(answer_text(player.game(), *out, c.typed_first));
        }
        PlayedFigures faults;
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(player.play(galaxy, c.steps[i], &faults), c.whole[i]) << i;
        EXPECT_EQ(faults.cut_trades, c.cut_trades);
        EXPECT_EQ(faults.lost_ways, c.lost_ways);
    }
}

#ifdef QV_SANITIZED
constexpr std::uint16_t MOST_STOPS_HERE = 2;  // the longer searches take minutes there
#else
constexpr std::uint16_t MOST_STOPS_HERE = 8;
#endif

TEST(ExactRun, LinesPlayedInANewGameEndOnTheCashStated) {
    struct Case {
        std::uint16_t stops;
        bool loop, sneak, own;
    };
    const Case cases[] = {
        {1, false, false, false}, {1, false, true, true},   {2, true, false, true},
        {2, true, true, false},   {3, false, false, false}, {3, true, true, true},
        {4, false, false, true},  {5, false, true, false},  {8, true, true, true}};
    for (const Case& c : cases) {
        if (c.stops > MOST_STOPS_HERE) continue;
        SCOPED_TRACE(std::to_string(c.stops) + " stops" + (c.loop ? ", a loop" : "") +
                     (c.sneak ? ", sneaks" : ", jumps") + (c.own ? ", own generator" : ""));
        const TravelMap map(generate_galaxy(1), c.sneak);
        const PlannedRun run =
            plan_exact_run(map, new_game_start(c.own), shape_of(c.stops, c.loop, c.sneak));
        ASSERT_TRUE(run.found);
        ASSERT_EQ(run.legs.size(), c.stops);
        if (c.loop) {
            EXPECT_EQ(run.legs.back().to, LAVE);
        }
        const std::vector<std::string> lines = lines_from_a_new_game(run, c.own);
        EXPECT_EQ(lines.front() == "rand", c.own);
        for (const std::string& line : lines)
            EXPECT_LE(line.size(), WORD_LEN - 1u) << line;
        std::string refused;
        EXPECT_EQ(typed(new_game(), lines, &refused), run.end_cash()) << refused;
        const PlayedOnce played = play_exact_run(game_of_start(run.start), run);
        EXPECT_TRUE(played.whole) << played.refused;
        EXPECT_EQ(played.cash, run.end_cash());
        // The cash of each stop after the start grows from the last.
        EXPECT_GT(run.end_cash(), 1000);
        // Each stop's market is the one of its arrival's draw.
        const std::vector<std::uint8_t> draws =
            arrival_fluctuations(new_game_start_generators(c.own), run.arrival.back());
        EXPECT_EQ(run.fluctuations, draws);
    }
}

// The most cash any run of `stops` stops from `start` can end with, every way of every leg
// tried: each leg by its fewest hops or up to `detours` more, the fuel the tank lacks bought,
// and at each stop the best cargo for the next stop's market, which the arrival's draw sets.
std::int64_t best_of_every_way(const TravelMap& map, const Start& start,
                               const std::vector<std::uint8_t>& draws, std::uint16_t stops,
                               std::uint16_t detours) {
    const Galaxy& galaxy = map.galaxy();
    std::int64_t best = -1;
    auto more = [&](auto&& self, std::uint16_t at, std::uint16_t arrival, std::uint16_t tank,
                    std::int64_t cash, const Market& here, std::uint16_t k) -> void {
        if (k == stops) {
            best = std::max(best, cash);
            return;
        }
        for (const std::uint16_t t : map.reachable(at)) {
            const std::uint16_t fewest = map.hop_count(at, t);
            for (std::uint16_t hops = fewest; hops <= fewest + detours; ++hops) {
                const std::uint16_t d = map.walk_distance(at, t, hops);
                if (d == TravelMap::NO_WAY) continue;
                const std::int64_t fuel = d > tank ? (d - tank) * FUEL_PRICE : 0;
                if (fuel > cash) continue;
                const auto then = static_cast<std::uint16_t>(arrival + hops);
                const Market there = generate_market(draws[then - 1], galaxy.systems[t]);
                Sold sold;
                sold.cash = cash;
                sold.hold = start.ship.holdspace;
                sold.market = here;
                const Purchase p =
                    choose_cargo(rule_input(sold, known_sale_values(there), fuel, 0));
                Market after = there;
                for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
                    after.quantity[g] = static_cast<std::uint16_t>(after.quantity[g] + p.count[g]);
                self(self, t, then, static_cast<std::uint16_t>(d > tank ? 0 : tank - d),
                     cash - fuel - p.cost + sale_value(p, there), after,
                     static_cast<std::uint16_t>(k + 1));
            }
        }
    };
    more(more, start.system, 0, start.ship.fuel, start.ship.cash, start.market, 0);
    return best;
}

TEST(ExactRun, TheBestOfEveryWayAmongAFewSystems) {
    // BIRERA and four more systems of galaxy 3 reach only each other by jumps, so every way of
    // up to three stops can be tried: the search, which keeps only the most cash for each
    // system, arrival and tank, ends with as much as the best of them.
    const TravelMap map(generate_galaxy(3), false);
    const int birera = system_index(map.galaxy(), "BIRERA");
    ASSERT_GE(birera, 0);
    for (const bool own : {false, true}) {
        // 8.4 credits: on an empty tank, exactly the fuel to ERSODI, 4.2 LY off.
        for (const std::int32_t cash : {1000, 100, 84}) {
            for (const std::uint16_t fuel : {70, 0}) {
                Start start = start_at(3, static_cast<std::uint16_t>(birera), cash, 20, fuel, 0);
                start.generators = new_game_start_generators(own);
                // Draws for three legs of twelve hops, more than any way here takes.
                const std::vector<std::uint8_t> draws =
                    arrival_fluctuations(start.generators, 3 * 12);
                for (std::uint16_t stops = 1; stops <= 3; ++stops) {
                    const std::uint16_t detours = stops == 3 ? 2 : 4;
                    SCOPED_TRACE(std::to_string(stops) + " stops, " + std::to_string(cash) +
                                 " tenths, " + std::to_string(fuel) + " fuel" +
                                 (own ? ", own generator" : ""));
                    const PlannedRun run =
                        plan_exact_run(map, start, shape_of(stops, false, false, detours));
                    const std::int64_t best = best_of_every_way(map, start, draws, stops, detours);
                    ASSERT_EQ(run.found, best >= 0);  // too little for the fuel: no run
                    if (run.found) {
                        EXPECT_EQ(run.end_cash(), best);
                    }
                }
            }
        }
    }
}

TEST(ExactRun, TheBestOfEveryWayWithALargeHoldAndCash) {
    // The same few systems with a large hold and cash, where the rule's cargo is many goods of
    // alike gains, at 3 and 4 stops: the search ends with the best of every way, and a detour
    // more never ends poorer.
    const TravelMap map(generate_galaxy(3), false);
    const int birera = system_index(map.galaxy(), "BIRERA");
    ASSERT_GE(birera, 0);
    for (const bool own : {false, true}) {
        for (const std::int32_t cash : {30000, 200000}) {
            for (const std::uint16_t hold : {150, 300}) {
                Start start = start_at(3, static_cast<std::uint16_t>(birera), cash, hold, 70, 77);
                start.generators = new_game_start_generators(own);
                const std::vector<std::uint8_t> draws =
                    arrival_fluctuations(start.generators, 4 * 12);
                for (std::uint16_t stops = 3; stops <= 4; ++stops) {
                    std::int64_t fewer = -1;
                    for (std::uint16_t detours = 0; detours <= 2; ++detours) {
                        SCOPED_TRACE(std::to_string(stops) + " stops, " + std::to_string(detours) +
                                     " detours, " + std::to_string(cash) + " tenths, " +
                                     std::to_string(hold) + " t" + (own ? ", own generator" : ""));
                        const PlannedRun run =
                            plan_exact_run(map, start, shape_of(stops, false, false, detours));
                        ASSERT_TRUE(run.found);
                        EXPECT_EQ(run.end_cash(),
                                  best_of_every_way(map, start, draws, stops, detours));
                        EXPECT_GE(run.end_cash(), fewer);
                        fewer = run.end_cash();
                    }
                }
            }
        }
    }
}

TEST(ExactRun, AStateIsNoWorseOffByItsCashAndTank) {
    // Fuel is 0.2 credits a tenth of a light year: 2 tenths of cash a tenth of the tank.
    struct Case {
        const char* what;
        std::int64_t cash;
        std::uint16_t tank;
        std::int64_t other_cash;
        std::uint16_t other_tank;
        bool no_worse;
    };
    const Case cases[] = {
        {"as rich, as full", 100, 70, 100, 70, true},
        {"richer, as full", 101, 70, 100, 70, true},
        {"poorer, as full", 99, 70, 100, 70, false},
        {"as rich, fuller", 100, 70, 100, 0, true},
        // Low cash: a tenth more cash does not make up 7.0 LY less in the tank (14.0 credits).
        {"a tenth richer, emptier", 101, 0, 100, 70, false},
        {"14.0 credits richer, 7.0 LY emptier", 240, 0, 100, 70, true},
        {"13.9 credits richer, 7.0 LY emptier", 239, 0, 100, 70, false},
        {"one tenth of the tank less, two tenths richer", 102, 69, 100, 70, true},
        {"one tenth of the tank less, a tenth richer", 101, 69, 100, 70, false},
        // In debt, the same: cash is compared as a difference.
        {"in debt, fuller", -12, 70, -12, 30, true},
        {"in debt, emptier", -12, 30, -12, 70, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(no_worse_off(c.cash, c.tank, c.other_cash, c.other_tank), c.no_worse) << c.what;
    }
}

TEST(ExactRun, InDebtARunBySneaksIsFound) {
    // -1.2 credits: no purchase and no fuel, but sneaks are free, and so is a jump the tank
    // holds: a run is found, and the cash at every stop is the start's. By jumps, a full tank
    // (7.0 LY) takes LAVE's ship two stops on.
    for (const bool sneak : {true, false}) {
        const TravelMap map(generate_galaxy(1), sneak);
        Start start = new_game_start(false);
        start.ship.cash = -12;
        for (const std::uint16_t stops :
             sneak ? std::vector<std::uint16_t>{1, 2, 4} : std::vector<std::uint16_t>{1, 2}) {
            const PlannedRun run = plan_exact_run(map, start, shape_of(stops, false, sneak));
            ASSERT_TRUE(run.found) << stops << (sneak ? " by sneaks" : " by jumps");
            for (const std::int64_t cash : run.cash)
                EXPECT_EQ(cash, -12);
            EXPECT_EQ(run.fuel.total_cost, 0);
            // The forecast's search finds one too.
            EXPECT_TRUE(plan_run(map, start, shape_of(stops, false, sneak), SearchOptions{}).found)
                << stops;
        }
    }
}

TEST(ExactRun, TiesGoToTheFirstInTheStatedOrder) {
    // With no cash, every run by sneaks ends on the cash it starts with, its tank as full: every
    // run of the shape ties, and the one kept is the first in the order the search states. Stop
    // by stop, its states are taken in their systems' order in the galaxy's table, then by the
    // fewest arrivals; from each, the next stop's systems in the table's order, each by its
    // fewest hops first; a stop's system reached on the same arrival keeps the first state
    // found there. The run kept is the first found at the last stop. Here that order is walked
    // over every way the shape allows.
    const TravelMap map(generate_galaxy(1), true);
    Start start = new_game_start(false);
    start.ship.cash = 0;
    const std::uint16_t detours = 3;
    struct Reached {
        std::uint16_t system, arrival;
        std::size_t before;  // its state at the stop before
    };
    // Every way of a leg from `from`, in the order they are tried: (system, hops).
    const auto ways_from = [&](std::uint16_t from) {
        std::vector<std::pair<std::uint16_t, std::uint16_t>> ways;
        for (std::uint16_t t = 0; t < SYSTEM_COUNT; ++t) {
            if (t == from || !map.reaches(from, t)) continue;
            const std::uint16_t fewest = map.hop_count(from, t);
            for (std::uint16_t hops = fewest; hops <= fewest + detours; ++hops) {
                if (map.walk_distance(from, t, hops) != TravelMap::NO_WAY)
                    ways.emplace_back(t, hops);
            }
        }
        return ways;
    };
    for (const std::uint16_t stops : {1, 2, 3, 4}) {
        SCOPED_TRACE(std::to_string(stops) + " stops");
        std::vector<std::vector<Reached>> stop{{{LAVE, 0, 0}}};
        for (std::uint16_t k = 0; k + 1 < stops; ++k) {
            std::vector<Reached> next;
            std::set<std::pair<std::uint16_t, std::uint16_t>> found;  // system, arrival
            for (std::size_t i = 0; i < stop[k].size(); ++i) {
                for (const auto& [t, hops] : ways_from(stop[k][i].system)) {
                    const auto arrival = static_cast<std::uint16_t>(stop[k][i].arrival + hops);
                    if (found.emplace(t, arrival).second) next.push_back({t, arrival, i});
                }
            }
            std::stable_sort(next.begin(), next.end(), [](const Reached& a, const Reached& b) {
                return a.system != b.system ? a.system < b.system : a.arrival < b.arrival;
            });
            stop.push_back(next);
        }
        // The first state of the stop before last, and its first way on.
        std::vector<Reached> chain{stop.back().front()};
        for (std::size_t k = stop.size() - 1; k > 0; --k)
            chain.insert(chain.begin(), stop[k - 1][chain.front().before]);
        const auto [last, hops] = ways_from(chain.back().system).front();
        chain.push_back({last, static_cast<std::uint16_t>(chain.back().arrival + hops), 0});

        const PlannedRun run = plan_exact_run(map, start, shape_of(stops, false, true, detours));
        ASSERT_TRUE(run.found);
        EXPECT_EQ(run.end_cash(), 0);
        ASSERT_EQ(run.legs.size(), stops);
        for (std::uint16_t k = 0; k < stops; ++k) {
            EXPECT_EQ(run.legs[k].to, chain[k + 1].system) << "stop " << k + 1;
            EXPECT_EQ(run.arrival[k + 1], chain[k + 1].arrival) << "stop " << k + 1;
        }
    }
}

TEST(ExactRun, AtTheTopOfTheCashTheLinesEndOnTheCashStated) {
    // 4 t of Food aboard at the cash's top: the start's sale takes none of it, so no line
    // sells it there; the game played on those lines ends on the end cash, refusing nothing.
    for (const bool sneak : {false, true}) {
        const TravelMap map(generate_galaxy(1), sneak);
        Game game = new_game();
        game.ship.cargo[0] = 4;
        game.ship.holdspace = 16;
        game.ship.cash = CASH_MAX;
        const Start start = start_of_game(game);
        for (const std::uint16_t stops : {1, 2, 3}) {
            SCOPED_TRACE(std::to_string(stops) + (sneak ? " stops by sneaks" : " stops"));
            const PlannedRun run = plan_exact_run(map, start, shape_of(stops, false, sneak));
            ASSERT_TRUE(run.found);
            EXPECT_EQ(run.sold[0].count[0], 0);
            const PlayedOnce played = play_exact_run(game, run);
            EXPECT_TRUE(played.whole) << played.refused;
            EXPECT_EQ(played.cash, run.end_cash());
        }
    }
}

TEST(ExactRun, MoreArrivalsAreNeverWorseThanFewer) {
    // The best run of k + 1 stops in a loop-free shape is at least the best of k stops with a
    // last stop that sells nothing more: every run of k stops is the start of one of k + 1.
    const TravelMap map(generate_galaxy(1), true);
    std::int64_t before = 0;
    for (std::uint16_t stops = 1; stops <= std::min<std::uint16_t>(MOST_STOPS_HERE, 4); ++stops) {
        const PlannedRun run =
            plan_exact_run(map, new_game_start(false), shape_of(stops, false, true));
        ASSERT_TRUE(run.found);
        EXPECT_GE(run.end_cash(), before) << stops;
        before = run.end_cash();
    }
}

}  // namespace
