/*
 * Drives the jump, sneak and galhyp commands as typed lines and checks the text and the game state
 * they leave. The fixture's new game is docked at Lave with 70 tenths of a light year in the tank;
 * tests set position or fuel by hand where they need another start. A successful trip moves the
 * ship, draws one random byte and makes a new market from it. A jump also spends fuel, while a
 * refused trip leaves the game unchanged.
 */
#include "navigation/travel.h"

#include <gtest/gtest.h>

#include <string>

#include "galaxy/distance.h"
#include "market/market_generation.h"
#include "support/expected_texts.h"
#include "support/game_fixture.h"

namespace {

class Travel : public NewGame {
  protected:
    // Two systems of galaxy 1, the second at `distance` from the first and found from it by
    // its full name; false when there are none.
    bool find_pair(std::uint16_t distance, std::uint16_t& from, std::uint16_t& to) {
        for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
            for (std::uint16_t j = 0; j < SYSTEM_COUNT; ++j) {
                const StarSystem* systems = game.galaxy->systems;
                if (system_distance(systems[i], systems[j]) != distance) continue;
                // Commands take a name, so a pair is of use only when looking the name up from i
                // gives j and not another system that matches.
                if (find_system(*game.galaxy, i, systems[j].name) != j) continue;
                from = i;
                to = j;
                return true;
            }
        }
        return false;
    }

    // find_pair checked the name from the first system of the pair, so the ship must be put there
    // before the call.
    std::string command(const char* verb, std::uint16_t to) {
        return run((std::string(verb) + " " + game.galaxy->systems[to].name).c_str());
    }
};

constexpr std::uint16_t LAVE = 7, LEESTI = 55, DISO = 147;

TEST_F(Travel, JumpSpendsFuelAndReportsTheArrival) {
    EXPECT_EQ(run("jump diso"), DISO_REPORT);
    EXPECT_TRUE(last_result);
    EXPECT_EQ(game.dock.current_system, DISO);
    EXPECT_EQ(game.ship.fuel, 70 - 36);
    // 36 back with 34 in the tank.
    EXPECT_EQ(run("j lave"), "\nJump to far");
    EXPECT_FALSE(last_result);
    EXPECT_EQ(game.dock.current_system, DISO);
    EXPECT_EQ(game.ship.fuel, 34);
}

// A full tank to a system 38 away leaves 32, too little to come straight back.
TEST_F(Travel, ThereButNotBackOnOneTank) {
    run("jump leesti");
    EXPECT_TRUE(last_result);
    EXPECT_EQ(game.dock.current_system, LEESTI);
    EXPECT_EQ(game.ship.fuel, 32);
    EXPECT_EQ(run("j lave"), "\nJump to far");
    EXPECT_EQ(game.dock.current_system, LEESTI);
    EXPECT_EQ(game.ship.fuel, 32);
}

TEST_F(Travel, JumpAsFarAsTheFuelEmptiesTheTank) {
    // 36 is the exact distance to Diso: fuel equal to the distance is enough.
    game.ship.fuel = 36;
    run("jump diso");
    EXPECT_TRUE(last_result);
    EXPECT_EQ(game.dock.current_system, DISO);
    EXPECT_EQ(game.ship.fuel, 0);
}

TEST_F(Travel, BadJumpsChangeNothing) {
    for (const char* line :
         {"jump", "jump xyz", "jump lave", "jump la", "sneak", "sneak qq", "jump  diso"}) {
        // The copy is taken anew for each line and compared byte by byte, so the generator state
        // and the market are covered too.
        const Game before = game;
        EXPECT_EQ(run(line), "\nBad jump") << line;
        EXPECT_FALSE(last_result) << line;
        EXPECT_EQ(std::memcmp(&before, &game, sizeof game), 0) << line;
    }
}

TEST_F(Travel, OneDrawPerSuccessfulJumpAndNonePerRefusedOne) {
    // Clears native_generator, so that draws come from the own generator, whose state can be
    // worked out by hand.
    run("rand");
    EXPECT_EQ(game.generators.own_generator_state, 12344);
    run("jump xyz");
    game.ship.fuel = 0;
    run("jump leesti");
    EXPECT_EQ(game.generators.own_generator_state, 12344);  // refused: no draw
    game.ship.fuel = 70;
    run("jump leesti");
    // The first own draw after seeding, 3677 * 12344 + 3680 = 45392568, is 41656 modulo
    // 65536 (low byte 184); the state keeps it less one.
    EXPECT_EQ(game.generators.own_generator_state, 41655);
    // The low byte of the draw, 41656 - 162 * 256 = 184, is the fluctuation of the market at the
    // arrival.
    const Market expected = generate_market(184, game.galaxy->systems[LEESTI]);
    EXPECT_EQ(std::memcmp(&expected, &game.dock.current_market, sizeof expected), 0);
    // The second: 3677 * 41655 + 3680 = 153169115, 11483 modulo 65536 (low byte 219).
    run("sneak lave");
    EXPECT_EQ(game.generators.own_generator_state, 11482);
}

TEST_F(Travel, SneakReachesSixtySixPointSixAndLeavesTheTank) {
    std::uint16_t from = 0, to = 0;
    ASSERT_TRUE(find_pair(666, from, to));
    game.dock.current_system = from;
    // An empty tank shows that sneak is bound by its own limit of 666 tenths and not by the fuel.
    game.ship.fuel = 0;
    command("sneak", to);
    EXPECT_TRUE(last_result);
    EXPECT_EQ(game.dock.current_system, to);
    EXPECT_EQ(game.ship.fuel, 0);

    ASSERT_TRUE(find_pair(667, from, to));
    game.dock.current_system = from;
    game.ship.fuel = 12;
    EXPECT_EQ(command("sneak", to), "\nJump to far");
    EXPECT_FALSE(last_result);
    EXPECT_EQ(game.dock.current_system, from);
    EXPECT_EQ(game.ship.fuel, 12);
}

TEST_F(Travel, SneakPrintsWhatAJumpPrints) {
    const std::string sneak = run("sn diso");
    game.dock.current_system = LAVE;
    const std::string jump = run("j diso");
    EXPECT_EQ(sneak, jump);
    EXPECT_EQ(game.ship.fuel, 70 - 36);
}

TEST_F(Travel, GalhypGoesRoundTheEightGalaxies) {
    // The copy still sees the first galaxy's systems after galhyp, so the command must switch
    // game.galaxy to other data and not overwrite it in place.
    const Game start = game;
    for (int n = 2; n <= 8; ++n) {
        EXPECT_EQ(run("galhyp"), "");
        EXPECT_TRUE(last_result);
        EXPECT_EQ(game.galaxy_number, n);
        EXPECT_NE(
            std::memcmp(start.galaxy->systems, game.galaxy->systems, sizeof game.galaxy->systems),
            0);
    }
    // Seven calls led from galaxy 1 to 8; the eighth wraps to 1.
    run("g");
    EXPECT_EQ(game.galaxy_number, 1);
    EXPECT_EQ(std::memcmp(&start, &game, sizeof game), 0);  // everything as it was
}

TEST_F(Travel, GalhypKeepsTheIndexAndTheOldMarket) {
    const Market lave_market = game.dock.current_market;
    run("galhyp");
    EXPECT_EQ(game.dock.current_system, LAVE);
    EXPECT_EQ(game.ship.fuel, 70);
    EXPECT_EQ(std::memcmp(&lave_market, &game.dock.current_market, sizeof lave_market), 0);
    EXPECT_EQ(run("local").rfind("Galaxy number 2", 0), 0u);
}

}  // namespace
