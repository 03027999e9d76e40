/*
 * Checks the state and text that starting a game leaves behind, which the fixture's set-up has
 * already produced before each test body runs. The values pinned here are the starting point that
 * other tests using the fixture build on.
 */
#include "shell/new_game.h"

#include <gtest/gtest.h>

#include "market/commodities.h"
#include "support/expected_texts.h"
#include "support/game_fixture.h"

namespace {

TEST_F(NewGame, PrintsTheWelcomeAndTheHelpText) {
    EXPECT_EQ(startup, std::string(WELCOME_TEXT) + HELP_TEXT);
}

TEST_F(NewGame, LeavesTheFirstMomentOfAGame) {
    // Cash is held in tenths, so this shows as 100.0.
    EXPECT_EQ(state.cash, 1000);
    EXPECT_EQ(state.fuel, 70);
    EXPECT_EQ(state.holdspace, 20);
    EXPECT_EQ(state.galaxy_number, 1);
    EXPECT_EQ(state.current_system, 7);
    for (std::uint16_t c : state.cargo)
        EXPECT_EQ(c, 0);
    EXPECT_EQ(state.native_generator, 1);
    EXPECT_EQ(state.own_generator_state, 12344);
    EXPECT_FALSE(state.quit_requested);
    // The start market: economy 5, no fluctuation.
    EXPECT_EQ(state.current_market.quantity[0], 16);
    EXPECT_EQ(state.current_market.price[0], 36);
    EXPECT_EQ(state.current_market.quantity[12], 58);
    EXPECT_EQ(state.current_market.price[12], 108);
}

TEST_F(NewGame, TradeNamesAreTheCommodityNamesWithTheirSpaces) {
    for (int i = 0; i < GOODS_COUNT; ++i)
        EXPECT_STREQ(state.goods_names[i], goods_table[i].name);
    EXPECT_STREQ(state.goods_names[0], "Food        ");
    // The trailing space belongs to the stored name, which is printed with its padding.
    EXPECT_EQ(run("buy alien"), "Cannot buy any Alien Items ");
}

}  // namespace
