// The page's engine built natively: the way to a system that it offers for a click on the
// chart, held to the game (the lines played by the game's own line loop land where they say)
// and, from a new game at Lave, to the local chart worked by hand; and the plan input, which
// carries the game's chance to the planner's engine.
#include "engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "galaxy/galaxy.h"
#include "io/line_reader.h"
#include "io/output.h"
#include "io/string_sink.h"
#include "planner/travel/travel_map.h"
#include "shell/game.h"
#include "shell/new_game.h"
#include "shell/prompt_loop.h"
#include "ship/ship.h"

namespace {

constexpr int LAVE = 7;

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

// Plays the route's lines in `mirror`, docked first at the route's start: each must land
// where its step says, a jump never refused for want of fuel.
void fly(Mirror& mirror, const Route& route) {
    mirror.game.dock.current_system = static_cast<std::uint16_t>(route.from);
    for (std::int32_t k = 0; k < route.count; ++k) {
        const RouteStep& step = route.steps[k];
        mirror.play(step.line);
        if (step.verb != Verb::Info) {
            EXPECT_EQ(mirror.game.dock.current_system, step.to) << step.line;
        }
    }
}

TEST(EngineRoute, FromLaveToTheSystemsNearIt) {
    qv_begin();
    // The local chart from Lave (the README's): Reorte 4.4, Riedquat 7.0, Leesti 3.8, Zaonce
    // 5.7, Diso 3.6, Orerve 6.8 light years, the tank 7.0. "l" finds Lave itself, nearest of
    // all; "r" finds Reorte before Riedquat.
    struct Case {
        int to;
        Verb verb;
        const char* line;
    };
    for (const Case& c : {Case{LAVE, Verb::Info, "info l"}, Case{147, Verb::Jump, "jump d"},
                          Case{129, Verb::Jump, "jump z"}, Case{55, Verb::Jump, "jump le"},
                          Case{39, Verb::Jump, "jump r"}, Case{46, Verb::Jump, "jump ri"},
                          Case{255, Verb::Jump, "jump o"}}) {
        const Route& r = *qv_route(LAVE, c.to);
        EXPECT_EQ(r.why, RouteWhy::Direct) << c.line;
        ASSERT_EQ(r.count, 1) << c.line;
        EXPECT_EQ(r.steps[0].to, c.to);
        EXPECT_EQ(r.steps[0].verb, c.verb);
        EXPECT_STREQ(r.steps[0].line, c.line);
    }
    // With 3.4 light years left after the jump to Diso, Lave (3.6 from Diso) is a sneak away.
    play("j diso");
    const Route& back = *qv_route(147, LAVE);
    ASSERT_EQ(back.count, 1);
    EXPECT_EQ(back.steps[0].verb, Verb::Sneak);
    EXPECT_EQ(std::string_view(back.steps[0].line).substr(0, 6), "sneak ");
}

TEST(EngineRoute, StepsWhereNoLineGetsThere) {
    qv_begin();
    Mirror mirror;
    // QUBE (1) is hidden from Lave behind QUBEEN (233), nearer; RIBILEBI (164) is 98.3 light
    // years off, beyond the 66.6 of a sneak.
    const Route& qube = *qv_route(LAVE, 1);
    EXPECT_EQ(qube.why, RouteWhy::Hidden);
    EXPECT_EQ(qube.named, 233);
    EXPECT_GE(qube.count, 2);
    EXPECT_EQ(qube.steps[qube.count - 1].to, 1);
    fly(mirror, qube);
    const Route& far = *qv_route(LAVE, 164);
    EXPECT_EQ(far.why, RouteWhy::BeyondSneak);
    EXPECT_GE(far.count, 2);
    fly(mirror, far);
    EXPECT_EQ(mirror.game.dock.current_system, 164);
    // No system, no route.
    for (const auto& [from, to] : {std::pair{-1, LAVE}, {LAVE, 256}, {256, LAVE}, {LAVE, -1}}) {
        const Route& none = *qv_route(from, to);
        EXPECT_EQ(none.why, RouteWhy::Nowhere);
        EXPECT_EQ(none.count, 0);
    }
}

// Where a way of jumps within the fuel in the tank gets there, the steps are those jumps, not
// sneaks: QUBE from ARRAESSO (74), 6.7 light years off but behind QUBEEN there too.
TEST(EngineRoute, JumpsWhereTheFuelTakesTheShipThere) {
    qv_begin();
    const TravelMap jumps(generate_galaxy(1), false);
    ASSERT_TRUE(jumps.reaches(74, 1) && jumps.jump_distance(74, 1) <= TANK_SIZE);
    const Route& r = *qv_route(74, 1);
    EXPECT_EQ(r.why, RouteWhy::Hidden);
    ASSERT_EQ(r.count, static_cast<std::int32_t>(jumps.leg(74, 1).hops.size()));
    for (std::int32_t k = 0; k < r.count; ++k)
        EXPECT_EQ(r.steps[k].verb, Verb::Jump) << r.steps[k].line;
    Mirror mirror;
    fly(mirror, r);
    EXPECT_EQ(mirror.game.dock.current_system, 1);
}

// From system 7 with a full tank, in every galaxy: every system has a way, within the steps a
// route holds, and its lines, played, get there.
TEST(EngineRoute, EverySystemOfEveryGalaxy) {
    qv_begin();
    Mirror mirror;
    for (int galaxy = 1; galaxy <= 8; ++galaxy) {
        for (int to = 0; to < SYSTEM_COUNT; ++to) {
            const Route& r = *qv_route(LAVE, to);
            ASSERT_GT(r.count, 0) << "galaxy " << galaxy << ", system " << to;
            ASSERT_LE(r.count, ROUTE_MOST);
            Mirror played;
            played.game = mirror.game;
            fly(played, r);
            EXPECT_EQ(played.game.dock.current_system, to) << "galaxy " << galaxy;
        }
        play("galhyp");
        mirror.play("galhyp");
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
