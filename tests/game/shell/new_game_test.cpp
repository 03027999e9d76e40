/*
 * Checks the state and text a game begins with, and that a game can be built without output or at
 * a chosen point. The fixture starts a game before each test and keeps what that printed, so the
 * tests compare against its game and type further commands into it.
 */
#include "shell/new_game.h"

#include <gtest/gtest.h>

#include "galaxy/galaxy.h"
#include "market/commodities.h"
#include "support/expected_texts.h"
#include "support/game_fixture.h"

namespace {

TEST_F(NewGame, PrintsTheWelcomeAndTheHelpText) {
    EXPECT_EQ(startup, std::string(WELCOME_TEXT) + HELP_TEXT);
}

TEST_F(NewGame, LeavesTheFirstMomentOfAGame) {
    // Cash is in tenths of a credit, so 1000 shows as 100.0 at the prompt; fuel is in tenths of a
    // light year, so 70 reaches 7.0.
    EXPECT_EQ(game.ship.cash, 1000);
    EXPECT_EQ(game.ship.fuel, 70);
    EXPECT_EQ(game.ship.holdspace, 20);
    EXPECT_EQ(game.galaxy_number, 1);
    EXPECT_EQ(game.dock.current_system, 7);
    for (std::uint16_t c : game.ship.cargo)
        EXPECT_EQ(c, 0);
    EXPECT_EQ(game.generators.native_generator, 1);
    // Seeding stores the seed less one: 12345 gives 12344.
    EXPECT_EQ(game.generators.own_generator_state, 12344);
    EXPECT_FALSE(game.quit_requested);
    // Compares addresses, so generate_galaxy must return the same object for the same number on
    // every call.
    EXPECT_EQ(game.galaxy, &generate_galaxy(1));
    // The start market: economy 5, no fluctuation.
    EXPECT_EQ(game.dock.current_market.quantity[0], 16);
    EXPECT_EQ(game.dock.current_market.price[0], 36);
    EXPECT_EQ(game.dock.current_market.quantity[12], 58);
    EXPECT_EQ(game.dock.current_market.price[12], 108);
}

// The quiet new game is the one a player starts, and a game put at a point stands there.
TEST_F(NewGame, WithNothingShownOrStandingAtAPoint) {
    const Game quiet = new_game();
    EXPECT_EQ(quiet.ship.cash, game.ship.cash);
    EXPECT_EQ(quiet.dock.current_system, game.dock.current_system);
    EXPECT_EQ(quiet.generators.own_generator_state, game.generators.own_generator_state);
    EXPECT_EQ(quiet.galaxy, game.galaxy);

    Ship ship{};
    // Negative cash must be carried over as given, not raised to zero.
    ship.cash = -5;
    ship.fuel = 12;
    const Dock dock{200, game.dock.current_market};
    const Game at = game_at(3, dock, ship, game.generators);
    EXPECT_EQ(at.galaxy_number, 3);
    EXPECT_EQ(at.galaxy, &generate_galaxy(3));
    EXPECT_EQ(at.dock.current_system, 200);
    EXPECT_EQ(at.ship.cash, -5);
    EXPECT_EQ(at.ship.fuel, 12);
    EXPECT_FALSE(at.quit_requested);
}

// Goods are matched and named by the commodity table's names, trailing spaces included.
TEST_F(NewGame, TradeNamesAreTheCommodityNamesWithTheirSpaces) {
    EXPECT_STREQ(goods_table[0].name, "Food        ");
    EXPECT_EQ(run("buy alien"), "Cannot buy any Alien Items ");
    EXPECT_EQ(run("buy food 1"), "\nBuying 1t of Food        ");
}

}  // namespace
