// A run's command lines, carried out by the game's own dispatcher, and the generator setting
// that makes an arrival find a chosen market.
#include "planner/plan/lines.h"

#include <gtest/gtest.h>

#include <string>

#include "planner/search/playing.h"
#include "random/generators.h"
#include "support/game_fixture.h"

namespace {

TEST(Lines, EachGoodByTheShortestWordTheGameFindsItBy) {
    // By the goods table's order: the first row a word begins decides, so Furs needs "fu"
    // beside Food, and Alien Items "ali" beside Alloys.
    const char* words[GOODS_COUNT] = {"fo", "te", "ra", "sl", "li", "lu", "na", "co", "ma",
                                      "al", "fi", "fu", "mi", "go", "pl", "ge", "ali"};
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
        EXPECT_EQ(goods_word(g), words[g]) << g;
    EXPECT_EQ(buy_line(0, 16), "b fo 16");
    EXPECT_EQ(sell_line(16, 3), "s ali 3");
}

class LinesInTheGame : public NewGame {};

TEST_F(LinesInTheGame, BuyAndSellLinesTradeTheGoodMeant) {
    game.ship.cash = 1000000;
    game.ship.holdspace = 60000;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        SCOPED_TRACE(goods_word(g));
        game.dock.current_market.quantity[g] = 10;
        game.dock.current_market.price[g] = 40;
        const Ship before = game.ship;
        run(buy_line(g, 3).c_str());
        EXPECT_EQ(game.ship.cargo[g], before.cargo[g] + 3);
        run(sell_line(g, 3).c_str());
        EXPECT_EQ(game.ship.cargo[g], before.cargo[g]);
        EXPECT_EQ(game.ship.cash, before.cash);
    }
}

TEST_F(LinesInTheGame, FuelLinesBuyExactlyTheTenthsMeant) {
    for (std::uint16_t tenths = 1; tenths <= TANK_SIZE; ++tenths) {
        game.ship.fuel = 0;
        game.ship.cash = 1000;
        const std::string line = fuel_line(tenths);
        ASSERT_LE(line.size(), WORD_LEN - 1u);
        run(line.c_str());
        ASSERT_EQ(game.ship.fuel, tenths) << line;
        ASSERT_EQ(game.ship.cash, 1000 - 2 * tenths) << line;
    }
    EXPECT_EQ(fuel_line(34), "f 3.4");
}

TEST_F(LinesInTheGame, HopLinesFlyWhereTheyName) {
    const Galaxy& galaxy = *game.galaxy;
    const int diso = system_index(galaxy, "DISO");
    EXPECT_EQ(hop_line(galaxy, {static_cast<std::uint16_t>(diso), 36, false}), "j diso");
    EXPECT_EQ(hop_line(galaxy, {static_cast<std::uint16_t>(diso), 36, true}), "sn diso");
    run("sn diso");
    EXPECT_EQ(game.dock.current_system, diso);
    // The longest name is eight letters: "sn " and it are 11 characters, within a line.
    std::size_t longest = 0;
    for (const StarSystem& s : galaxy.systems)
        longest = std::max(longest, std::string(s.name).size());
    EXPECT_LE(longest + 3, WORD_LEN - 1u);
}

TEST(Lines, AStopSellsThenBuysFuelAndCargoThenFlies) {
    const Galaxy& galaxy = generate_galaxy(1);
    Purchase aboard, bought;
    aboard.count[0] = 16;  // Food
    bought.count[13] = 2;  // Gold
    Leg leg;
    leg.from = 7;
    leg.to = static_cast<std::uint16_t>(system_index(galaxy, "QUTIRI"));
    leg.hops = {{static_cast<std::uint16_t>(system_index(galaxy, "ZAONCE")), 57, false},
                {leg.to, 47, false}};
    const std::vector<std::string> want = {"s fo 16",  "f 1.2", "b go 2",
                                           "j zaonce", "f 4.7", "j qutiri"};
    EXPECT_EQ(stop_lines(galaxy, aboard, bought, &leg, {12, 47}), want);
    // A single tenth is fuel to buy too, before the first hop and between hops; none, nothing.
    const std::vector<std::string> tenth = {"s fo 16",  "f 0.1", "b go 2",
                                            "j zaonce", "f 0.1", "j qutiri"};
    EXPECT_EQ(stop_lines(galaxy, aboard, bought, &leg, {1, 1}), tenth);
    const std::vector<std::string> none = {"s fo 16", "b go 2", "j zaonce", "j qutiri"};
    EXPECT_EQ(stop_lines(galaxy, aboard, bought, &leg, {0, 0}), none);
    // At the last stop, the sale alone.
    EXPECT_EQ(stop_lines(galaxy, aboard, bought, nullptr, {}), std::vector<std::string>{"s fo 16"});
}

}  // namespace
