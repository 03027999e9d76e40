// The page's engine built natively: how it says a system is reached (the chart's reach and the
// route's steps, one rule), held to the game's own lookup over every hidden pair of the eight
// galaxies and to the game itself (the lines played by the game's own line loop land where
// they say, a jump never refused for want of fuel), and, from a new game at Lave, to the local
// chart worked by hand; the fuel at the edge of a jump; and the plan input, which carries the
// game's chance to the planner's engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "engine_calls.h"
#include "galaxy/distance.h"
#include "galaxy/galaxy.h"
#include "io/line_reader.h"
#include "io/output.h"
#include "io/string_sink.h"
#include "navigation/travel.h"
#include "planner/plan/lines.h"
#include "planner/travel/travel_map.h"
#include "shell/game.h"
#include "shell/new_game.h"
#include "shell/prompt_loop.h"
#include "ship/ship.h"

namespace {

constexpr int LAVE = 7;
constexpr int DISO = 147;
constexpr int ARRAESSO = 74;  // galaxy 1, as QUBE (1) and QUBEEN (233)
constexpr int QUBE = 1;
constexpr int QUBEEN = 233;

void play(std::string_view line) {
    std::memcpy(qv_line_buffer(), line.data(), line.size());
    qv_play(line.size(), 1);
}

// A new game of the library's own, for the engine's answers to be played in.
struct Mirror {
    Game game{};
    StringSink sink;
    Output out{sink};
    Mirror() {
        start_new_game(game, out);
        out.flush();
    }
    void play(std::string_view text) {
        char line[WORD_LEN] = {};
        std::memcpy(line, text.data(), text.size());
        play_line(game, out, LineStatus::Line, line);
        out.flush();
    }
};

bool is_jump(const RouteStep& step) {
    return std::string_view(step.line).starts_with("j ");
}

// Plays the route's lines in `mirror`, docked first at the route's start: each must land
// where its step says, a jump never refused for want of fuel.
void fly(Mirror& mirror, const Route& route) {
    mirror.game.dock.current_system = static_cast<std::uint16_t>(route.from);
    for (std::int32_t k = 0; k < route.count; ++k) {
        const RouteStep& step = route.steps[k];
        mirror.play(step.line);
        EXPECT_EQ(mirror.game.dock.current_system, step.to) << step.line;
    }
}

TEST(EngineRoute, FromLaveToTheSystemsNearIt) {
    qv_begin();
    // The local chart from Lave (the README's): Reorte 4.4, Riedquat 7.0 (all the fuel),
    // Leesti 3.8, Zaonce 5.7, Diso 3.6, Orerve 6.8 light years, the tank 7.0. Each line is the
    // shortest word of its command ("j"; "sn", since "s" is sell; "i") and the whole name.
    struct Case {
        int to;
        Reach reach;
        const char* line;
    };
    const ChartView& chart = *qv_chart();
    for (const Case& c : {Case{LAVE, Reach::Here, "i lave"}, Case{DISO, Reach::Jump, "j diso"},
                          Case{129, Reach::Jump, "j zaonce"}, Case{55, Reach::Jump, "j leesti"},
                          Case{39, Reach::Jump, "j reorte"}, Case{46, Reach::Jump, "j riedquat"},
                          Case{255, Reach::Jump, "j orerve"}}) {
        const Route& r = *qv_route(LAVE, c.to);
        EXPECT_EQ(r.reach, c.reach) << c.line;
        EXPECT_EQ(chart.reach[c.to], c.reach) << c.line;
        ASSERT_EQ(r.count, 1) << c.line;
        EXPECT_EQ(r.steps[0].to, c.to);
        EXPECT_STREQ(r.steps[0].line, c.line);
    }
    // With 3.4 light years left after the jump to Diso, Lave (3.6 from Diso) is a sneak away.
    play("j diso");
    const Route& back = *qv_route(DISO, LAVE);
    EXPECT_EQ(back.reach, Reach::Sneak);
    EXPECT_EQ(qv_chart()->reach[LAVE], Reach::Sneak);
    ASSERT_EQ(back.count, 1);
    EXPECT_STREQ(back.steps[0].line, "sn lave");
}

TEST(EngineRoute, StepsWhereNoLineGetsThere) {
    qv_begin();
    Mirror mirror;
    // QUBE is hidden from Lave behind QUBEEN, nearer; RIBILEBI (164) is 98.3 light years off,
    // beyond the 66.6 of a sneak.
    const Route& qube = *qv_route(LAVE, QUBE);
    EXPECT_EQ(qube.reach, Reach::Hidden);
    EXPECT_EQ(qube.named, QUBEEN);
    EXPECT_GE(qube.count, 2);
    EXPECT_EQ(qube.steps[qube.count - 1].to, QUBE);
    fly(mirror, qube);
    const Route& far = *qv_route(LAVE, 164);
    EXPECT_EQ(far.reach, Reach::BeyondSneak);
    EXPECT_EQ(qv_chart()->reach[164], Reach::BeyondSneak);
    EXPECT_GE(far.count, 2);
    fly(mirror, far);
    EXPECT_EQ(mirror.game.dock.current_system, 164);
    // No system, no route.
    for (const auto& [from, to] : {std::pair{-1, LAVE}, {LAVE, 256}, {256, LAVE}, {LAVE, -1}}) {
        const Route& none = *qv_route(from, to);
        EXPECT_EQ(none.reach, Reach::Nowhere);
        EXPECT_EQ(none.count, 0);
    }
}

// At ARRAESSO, QUBE is 6.7 light years off, within the 7.0 in the tank, but `j qube` goes to
// QUBEEN, 4.7 off: the chart says steps, not a jump, and the steps are jumps, as the fuel in
// the tank takes the ship there.
TEST(EngineRoute, QubeFromArraessoIsInStepsThoughTheFuelReachesIt) {
    qv_begin();
    play("sn arraesso");
    ASSERT_EQ(qv_state()->system, ARRAESSO);
    const ChartView& chart = *qv_chart();
    EXPECT_EQ(chart.distance[QUBE], 67);
    EXPECT_EQ(chart.range, 70);
    EXPECT_EQ(chart.reach[QUBE], Reach::Hidden);
    EXPECT_EQ(chart.reach[QUBEEN], Reach::Jump);
    const Route& r = *qv_route(ARRAESSO, QUBE);
    EXPECT_EQ(r.reach, Reach::Hidden);
    EXPECT_EQ(r.named, QUBEEN);
    ASSERT_GE(r.count, 2);
    for (std::int32_t k = 0; k < r.count; ++k)
        EXPECT_TRUE(is_jump(r.steps[k])) << r.steps[k].line;
    Mirror mirror;
    fly(mirror, r);
    EXPECT_EQ(mirror.game.dock.current_system, QUBE);
    EXPECT_LE(mirror.game.ship.fuel, TANK_SIZE - chart.distance[QUBE]);  // jumps, not sneaks
}

// Every pair of systems within a sneak's range in the eight galaxies: where the whole name of
// the one typed at the other finds a third system by the game's lookup (a hidden pair), the
// engine says steps and names that system, and its steps fly there; everywhere else, one line.
TEST(EngineRoute, HiddenPairsOfEveryGalaxy) {
    qv_begin();
    Mirror mirror;
    int pairs = 0, hidden = 0, hidden_within_a_tank = 0;
    for (int galaxy = 1; galaxy <= 8; ++galaxy) {
        const Galaxy& g = generate_galaxy(static_cast<std::uint16_t>(galaxy));
        for (std::uint16_t a = 0; a < SYSTEM_COUNT; ++a) {
            for (std::uint16_t b = 0; b < SYSTEM_COUNT; ++b) {
                const std::uint16_t d = system_distance(g.systems[a], g.systems[b]);
                if (a == b || d > SNEAK_FUEL) continue;
                ++pairs;
                const std::uint16_t found = find_system(g, a, g.systems[b].name);
                const Route& r = *qv_route(a, b);
                if (found == b) {
                    ASSERT_EQ(r.reach, d <= TANK_SIZE ? Reach::Jump : Reach::Sneak)
                        << "galaxy " << galaxy << ", " << a << " to " << b;
                    continue;
                }
                ++hidden;
                if (d <= TANK_SIZE) ++hidden_within_a_tank;
                ASSERT_EQ(r.reach, Reach::Hidden)
                    << "galaxy " << galaxy << ", " << a << " to " << b;
                EXPECT_EQ(r.named, found);
                ASSERT_GE(r.count, 2);
                Mirror played;
                played.game = mirror.game;
                fly(played, r);
                EXPECT_EQ(played.game.dock.current_system, b);
            }
        }
        play("galhyp");
        mirror.play("galhyp");
    }
    // The counts the issue found: 446,548 pairs within 66.6 light years, 2,722 hidden, 11 of
    // them within 7.0.
    EXPECT_EQ(pairs, 446548);
    EXPECT_EQ(hidden, 2722);
    EXPECT_EQ(hidden_within_a_tank, 11);
}

// From system 7 with a full tank, in every galaxy: every system has a way, within the steps a
// route holds, its lines, played, get there, and the chart says how as the route does.
TEST(EngineRoute, EverySystemOfEveryGalaxy) {
    qv_begin();
    Mirror mirror;
    for (int galaxy = 1; galaxy <= 8; ++galaxy) {
        const ChartView& chart = *qv_chart();
        for (int to = 0; to < SYSTEM_COUNT; ++to) {
            const Route& r = *qv_route(LAVE, to);
            ASSERT_GT(r.count, 0) << "galaxy " << galaxy << ", system " << to;
            ASSERT_LE(r.count, ROUTE_MOST);
            EXPECT_EQ(chart.reach[to], r.reach) << "galaxy " << galaxy << ", system " << to;
            Mirror played;
            played.game = mirror.game;
            fly(played, r);
            EXPECT_EQ(played.game.dock.current_system, to) << "galaxy " << galaxy;
        }
        play("galhyp");
        mirror.play("galhyp");
    }
}

// A jump whose distance is all the fuel left flies: each step of a route is a jump where its
// distance is at most the fuel left after the steps before it, a sneak otherwise, and where the
// fuel in the tank takes the ship all the way by jumps, the steps are those jumps. Held at the
// edge: a route with a hop of exactly the fuel left, with that fuel and with a tenth less. The
// ship is given the fuel at Diso (3.4 left after the jump from Lave, then bought); a route may
// start anywhere in the galaxy.
TEST(EngineRoute, AJumpOfAllTheFuelLeft) {
    const Galaxy& galaxy = generate_galaxy(1);
    const TravelMap jumps(galaxy, false);
    const TravelMap sneaks(galaxy, true);
    constexpr std::uint16_t LOWEST = TANK_SIZE - 36;  // the fuel at Diso
    const auto in_steps = [&](std::uint16_t a, std::uint16_t b) {
        const std::uint16_t d = system_distance(galaxy.systems[a], galaxy.systems[b]);
        return a != b && sneaks.reaches(a, b) &&
               (d > SNEAK_FUEL || find_system(galaxy, a, galaxy.systems[b].name) != b);
    };
    const auto by_jumps = [&](std::uint16_t a, std::uint16_t b, std::uint16_t fuel) {
        return jumps.reaches(a, b) && jumps.jump_distance(a, b) <= fuel;
    };
    // The first route of galaxy 1 of each kind, with the fuel that puts a hop on the edge.
    struct Case {
        const char* what;
        std::uint16_t from = 0, to = 0, fuel = 0;
    };
    Case cases[] = {{"by jumps, the last of them all the fuel left"},
                    {"by sneaks, the first hop all the fuel"},
                    {"by sneaks, the first hop beyond the fuel, the second all of it"}};
    const auto take = [](Case& c, std::uint16_t a, std::uint16_t b, std::uint32_t fuel) {
        if (c.fuel == 0 && fuel > LOWEST && fuel <= TANK_SIZE)
            c = {c.what, a, b, static_cast<std::uint16_t>(fuel)};
    };
    for (std::uint16_t a = 0; a < SYSTEM_COUNT; ++a) {
        for (std::uint16_t b = 0; b < SYSTEM_COUNT; ++b) {
            if (!in_steps(a, b)) continue;
            if (jumps.reaches(a, b)) take(cases[0], a, b, jumps.jump_distance(a, b));
            const Leg leg = sneaks.leg(a, b);
            const std::uint16_t d0 = leg.hops[0].distance, d1 = leg.hops[1].distance;
            if (!by_jumps(a, b, d0)) take(cases[1], a, b, d0);
            if (d0 > d1 && !by_jumps(a, b, d1)) take(cases[2], a, b, d1);
        }
    }
    for (const Case& c : cases) {
        ASSERT_NE(c.fuel, 0) << c.what << ": no such route in galaxy 1";
        for (const std::uint16_t fuel : {c.fuel, static_cast<std::uint16_t>(c.fuel - 1)}) {
            qv_begin();
            play("j diso");
            play(fuel_line(static_cast<std::uint16_t>(fuel - LOWEST)));
            ASSERT_EQ(qv_state()->fuel, fuel);
            const Route& r = *qv_route(c.from, c.to);
            ASSERT_GE(r.count, 2) << c.what;
            std::uint16_t left = fuel;
            bool edge = false;
            std::uint16_t at = c.from;
            for (std::int32_t k = 0; k < r.count; ++k) {
                const RouteStep& step = r.steps[k];
                const std::uint16_t d =
                    system_distance(galaxy.systems[at], galaxy.systems[step.to]);
                edge = edge || d == left;
                EXPECT_EQ(is_jump(step), d <= left) << c.what << ", " << fuel << " tenths, step "
                                                    << k << " of " << d << ": " << step.line;
                if (d <= left) left = static_cast<std::uint16_t>(left - d);
                at = static_cast<std::uint16_t>(step.to);
            }
            if (fuel == c.fuel) {
                EXPECT_TRUE(edge) << c.what << ": no hop of all the fuel left";
            }
            if (by_jumps(c.from, c.to, fuel)) {
                const Leg leg = jumps.leg(c.from, c.to);
                ASSERT_EQ(r.count, static_cast<std::int32_t>(leg.hops.size())) << c.what;
                for (std::int32_t k = 0; k < r.count; ++k)
                    EXPECT_EQ(r.steps[k].to, leg.hops[static_cast<std::size_t>(k)].to) << c.what;
            }
            Mirror mirror;
            mirror.game.ship.fuel = fuel;
            fly(mirror, r);
            EXPECT_EQ(mirror.game.dock.current_system, c.to) << c.what;
        }
    }
}

// The plan input is the game as it stands, its chance among it: after `rand`, the game's own
// generator, at the state the new game's seed 12345 leaves it (12344: no draw yet).
TEST(EnginePlanInput, CarriesTheGame) {
    qv_begin();
    play("b fo 5");
    play("rand");
    const PlanInput& p = *qv_plan_start();
    EXPECT_EQ(p.galaxy_number, 1);
    EXPECT_EQ(p.system, LAVE);
    EXPECT_EQ(p.cash, 820);  // 100.0 less 5 t at 3.6
    EXPECT_EQ(p.fuel, 70);
    EXPECT_EQ(p.holdspace, 15);
    EXPECT_EQ(p.cargo[0], 5);
    EXPECT_EQ(p.price[0], 36);
    EXPECT_EQ(p.generators.native_generator, 0);
    EXPECT_EQ(p.generators.own_generator_state, 12344);
}

}  // namespace
