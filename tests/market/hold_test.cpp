/*
 * Runs hold commands through the started-game fixture and checks the printed text, the result and
 * the space left. Holdspace is the requested size less the tonnes aboard, so a size below that
 * tonnage is refused and changes nothing.
 */
#include "market/hold.h"

#include <gtest/gtest.h>

#include "game_fixture.h"

namespace {

using Hold = NewGame;

TEST_F(Hold, SizeLessTheTonnageAboard) {
    state.cargo[0] = 3;   // food, tonnes
    state.cargo[13] = 2;  // gold, kilograms: no room taken
    EXPECT_EQ(run("hold 10"), "");
    EXPECT_TRUE(last_result);
    EXPECT_EQ(state.holdspace, 7);
}

TEST_F(Hold, RefusedBelowTheTonnageAboard) {
    state.cargo[0] = 10;
    state.cargo[12] = 5;
    state.holdspace = 4;
    EXPECT_EQ(run("hold 10"), "\nHold too full");
    EXPECT_FALSE(last_result);
    EXPECT_EQ(state.holdspace, 4);
    // The 10 + 5 tonnes aboard just fit a bay of 15, leaving 0.
    EXPECT_EQ(run("hold 15"), "");
    EXPECT_EQ(state.holdspace, 0);
    EXPECT_EQ(run("hold"), "\nHold too full");
}

TEST_F(Hold, SizesReadModulo65536) {
    // With no cargo the size read becomes the holdspace: -5 gives 65536 - 5 = 65531.
    const struct {
        const char* line;
        std::uint16_t holdspace;
    } cases[] = {{"hold", 0},       {"hold x", 0}, {"hold -5", 65531}, {"hold 65536", 0},
                 {"hold 65537", 1}, {"ho 20", 20}, {"hold  \t30", 30}};
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.line), "") << c.line;
        EXPECT_EQ(state.holdspace, c.holdspace) << c.line;
    }
}

TEST_F(Hold, TonnageCountsOnlyGoodsInTonnes) {
    state.cargo[13] = 100;
    state.cargo[14] = 200;
    state.cargo[15] = 300;
    // Rows 13 to 15 add nothing, whatever they hold.
    EXPECT_EQ(tonnage_carried(state), 0);
    state.cargo[16] = 4;
    state.cargo[3] = 5;
    EXPECT_EQ(tonnage_carried(state), 9);
}

}  // namespace
