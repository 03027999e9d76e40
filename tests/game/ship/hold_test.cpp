#include "ship/hold.h"

#include <gtest/gtest.h>

#include "support/game_fixture.h"

namespace {

using Hold = NewGame;

TEST_F(Hold, SizeLessTheTonnageAboard) {
    game.ship.cargo[0] = 3;   // food, tonnes
    game.ship.cargo[13] = 2;  // gold, kilograms: no room taken
    EXPECT_EQ(run("hold 10"), "");
    EXPECT_TRUE(last_result);
    EXPECT_EQ(game.ship.holdspace, 7);
}

TEST_F(Hold, RefusedBelowTheTonnageAboard) {
    game.ship.cargo[0] = 10;
    game.ship.cargo[12] = 5;
    game.ship.holdspace = 4;
    EXPECT_EQ(run("hold 10"), "\nHold too full");
    EXPECT_FALSE(last_result);
    EXPECT_EQ(game.ship.holdspace, 4);
    EXPECT_EQ(run("hold 15"), "");
    EXPECT_EQ(game.ship.holdspace, 0);
    EXPECT_EQ(run("hold"), "\nHold too full");
}

TEST_F(Hold, SizesReadModulo65536) {
    const struct {
        const char* line;
        std::uint16_t holdspace;
    } cases[] = {{"hold", 0},       {"hold x", 0}, {"hold -5", 65531}, {"hold 65536", 0},
                 {"hold 65537", 1}, {"ho 20", 20}, {"hold  \t30", 30}};
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.line), "") << c.line;
        EXPECT_EQ(game.ship.holdspace, c.holdspace) << c.line;
    }
}

// Tonnage is summed in 16 bits: 65535 t fills the largest hold exactly, and one tonne more
// wraps the sum round to what it was less 65536.
TEST_F(Hold, TonnageAtItsLimit) {
    const struct {
        std::uint16_t food, furs, gold;  // food and furs in tonnes, gold in kilograms
        const char* line;
        const char* output;
        std::uint16_t holdspace;  // after the command; 7 is the value before it
    } cases[] = {
        {65535, 0, 0, "hold 65535", "", 0},
        {65535, 0, 0, "hold 65534", "\nHold too full", 7},
        {65535, 0, 0, "hold -1", "", 0},                 // -1 read modulo 65536 is 65535
        {65535, 0, 65535, "hold 65535", "", 0},          // kilograms take no room
        {65535, 1, 0, "hold 5", "", 5},                  // 65536 t wrap to 0
        {65535, 10, 0, "hold 5", "\nHold too full", 7},  // wrap to 9
        {65535, 10, 0, "hold 9", "", 0},
        {40000, 30000, 0, "hold 4464", "", 0},  // 70000 t wrap to 4464
    };
    for (const auto& c : cases) {
        game.ship.cargo[0] = c.food;
        game.ship.cargo[11] = c.furs;
        game.ship.cargo[13] = c.gold;
        game.ship.holdspace = 7;
        EXPECT_EQ(run(c.line), c.output) << c.line << " with " << c.food << "+" << c.furs;
        EXPECT_EQ(game.ship.holdspace, c.holdspace)
            << c.line << " with " << c.food << "+" << c.furs;
    }
}

TEST_F(Hold, TonnageCountsOnlyGoodsInTonnes) {
    game.ship.cargo[13] = 100;
    game.ship.cargo[14] = 200;
    game.ship.cargo[15] = 300;
    EXPECT_EQ(tonnage_carried(game.ship), 0);
    game.ship.cargo[16] = 4;
    game.ship.cargo[3] = 5;
    EXPECT_EQ(tonnage_carried(game.ship), 9);
}

}  // namespace
