/*
 * Checks buying and selling goods and fuel, mostly by running command lines and comparing the
 * printed text, last_result and the game left behind, and at the end by calling the trading
 * functions directly. The game carries over from one run to the next inside a test, so expected
 * numbers build on the lines above unless a table sets the fields again or rebuilds the game.
 */
#include "trade/trading.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/game_fixture.h"

namespace {

// The start: cash 1000, fuel 70, an empty hold of 20, food 16 at 36, minerals 58 at 108,
// gold 7 at 368, no computers.
using Trading = NewGame;

// Each number is a good's place in both ship.cargo and current_market.quantity.
constexpr int FOOD = 0, COMPUTERS = 7, ALLOYS = 9, MINERALS = 12, GOLD = 13, GEMS = 15;

// Three tonnes at 36 cost 108 and leave 892. The second purchase goes on from there.
TEST_F(Trading, BuyMovesGoodsAgainstCash) {
    EXPECT_EQ(run("buy food 3"), "\nBuying 3t of Food        ");
    EXPECT_TRUE(last_result);
    EXPECT_EQ(game.ship.cash, 892);
    EXPECT_EQ(game.ship.cargo[FOOD], 3);
    EXPECT_EQ(game.dock.current_market.quantity[FOOD], 13);
    EXPECT_EQ(game.ship.holdspace, 17);
    EXPECT_EQ(run("b fo 5"), "\nBuying 5t of Food        ");
    EXPECT_EQ(game.ship.cargo[FOOD], 8);
}

// 65536 is 0 modulo 65536, so it is treated like the other unusable amounts. Four lines of one
// tonne each make 4 aboard.
TEST_F(Trading, MissingOrOddAmountsAskForOne) {
    for (const char* line : {"buy food", "buy food x", "buy food 65536", "buy food 0"}) {
        EXPECT_EQ(run(line), "\nBuying 1t of Food        ") << line;
    }
    EXPECT_EQ(game.ship.cargo[FOOD], 4);
}

// Each limit cuts a purchase to what it allows, in a new game each: the stock, the hold,
// the cash; goods by weight are cut by the stock and the cash alone.
TEST_F(Trading, BuyIsCutByEachLimit) {
    // -1 reads as 65535 and is cut to the 16 in stock: 16 * 36 = 576 leaves 424. Cash of 1000 pays
    // for 9 minerals at 108 with 28 over, or for 2 of gold at 368 with 264 over.
    const struct {
        const char* limit;
        const char* hold;  // a hold command first, or none
        const char* line;
        const char* output;
        std::int32_t cash;
        std::uint16_t holdspace;
    } cases[] = {
        {"the stock", nullptr, "buy food -1", "\nBuying 16t of Food        ", 424, 4},
        {"the hold", "hold 10", "buy food 30", "\nBuying 10t of Food        ", 640, 0},
        {"the cash", nullptr, "buy minerals 50", "\nBuying 9t of Minerals    ", 28, 11},
        {"the cash, by weight", "hold 0", "buy gold 100", "\nBuying 2kg of Gold        ", 264, 0},
        {"the stock, by weight", nullptr, "buy gem", "Cannot buy any Gem-Strones ", 1000, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        // gtest calls SetUp once per test, so it is called again here; otherwise a row would start
        // with what the row before it left.
        game = Game{};
        SetUp();
        if (c.hold != nullptr) run(c.hold);
        EXPECT_EQ(run(c.line), c.output);
        EXPECT_TRUE(last_result);
        EXPECT_EQ(game.ship.cash, c.cash);
        EXPECT_EQ(game.ship.holdspace, c.holdspace);
    }
    // With stock on offer, grams take no room either.
    run("hold 0");
    game.dock.current_market.quantity[GEMS] = 5;
    EXPECT_EQ(run("buy gem 5"), "\nBuying 5g of Gem-Strones ");
    EXPECT_EQ(game.ship.holdspace, 0);
}

// A word matches by its opening letters in either case, and the lowest index wins: g finds gold at
// 13 before gems at 15, and m stops at 8, short of minerals at 12.
TEST_F(Trading, GoodsWordsMatchTheFirstTradeName) {
    game.ship.cash = 100000;
    const struct {
        const char* line;
        int good;
    } cases[] = {{"buy a", ALLOYS}, {"buy g", GOLD},   {"buy FOOD", FOOD},
                 {"buy Fo", FOOD},  {"buy gem", GEMS}, {"buy m", 8}};
    for (const auto& c : cases) {
        game.dock.current_market.quantity[c.good] = 10;
        const std::uint16_t before = game.ship.cargo[c.good];
        run(c.line);
        EXPECT_EQ(game.ship.cargo[c.good], before + 1) << c.line;
    }
}

// A known good with nothing to trade still returns true; a word that names no good returns false.
// A tab does not part the good from its amount as a space does.
TEST_F(Trading, RefusalsChangeNothing) {
    const struct {
        const char* line;
        const char* output;
        bool result;
    } cases[] = {
        {"buy computers", "Cannot buy any Computers   ", true},
        {"buy alien", "Cannot buy any Alien Items ", true},
        {"buy xyz", "\nUnknown trade good", false},
        {"buy", "\nUnknown trade good", false},
        {"buy food12345678901", "\nUnknown trade good", false},
        {"buy food\t5", "\nUnknown trade good", false},
        {"sell food", "Cannot sell any Food        ", true},
        {"sell", "\nUnknown trade good", false},
        {"sell %s%n", "\nUnknown trade good", false},
    };
    for (const auto& c : cases) {
        const Game before = game;
        EXPECT_EQ(run(c.line), c.output) << c.line;
        EXPECT_EQ(last_result, c.result) << c.line;
        EXPECT_EQ(std::memcmp(&before, &game, sizeof game), 0) << c.line;
    }
}

// The 100 asked for are cut to the 3 aboard. Buying and selling use one price, so the round trip
// restores the cash.
TEST_F(Trading, SellReturnsGoodsToTheMarket) {
    run("buy food 3");
    EXPECT_EQ(run("sell food 100"), "\nSelling 3t of Food        ");
    EXPECT_TRUE(last_result);
    EXPECT_EQ(game.ship.cash, 1000);
    EXPECT_EQ(game.ship.holdspace, 20);
    EXPECT_EQ(game.dock.current_market.quantity[FOOD], 16);
    EXPECT_EQ(game.ship.cargo[FOOD], 0);
}

// Cash below zero has to buy nothing: a quotient of -27 taken as a 16-bit count would be 65509 and
// let the purchase through. Selling still works in debt.
TEST_F(Trading, NegativeCashBuysNothingButSellsAndBuysNoFuel) {
    game.ship.cargo[FOOD] = 5;
    game.ship.holdspace = 15;
    game.ship.fuel = 10;
    game.ship.cash = -1;
    EXPECT_EQ(run("buy food"), "Cannot buy any Food        ");
    EXPECT_EQ(run("fuel 1"), "\nCan't buy any fuel\nBuying 0.0LY fuel");
    // A debt of more than a unit's price: the cash over the price is -27, not 0.
    game.ship.cash = -1000;
    EXPECT_EQ(run("buy food"), "Cannot buy any Food        ");
    EXPECT_EQ(run("fuel 1"), "\nCan't buy any fuel\nBuying 0.0LY fuel");
    game.ship.cash = -1;
    EXPECT_EQ(run("sell food 2"), "\nSelling 2t of Food        ");
    EXPECT_EQ(game.ship.cash, -1 + 2 * 36);
    // Selling raises the stock past what a market generates.
    game.ship.cargo[MINERALS] = 100;
    run("sell minerals 100");
    EXPECT_EQ(game.dock.current_market.quantity[MINERALS], 158);
}

TEST_F(Trading, LargeSumsAreExact) {
    game.ship.cargo[GOLD] = 1000;
    run("sell gold 1000");
    EXPECT_EQ(game.ship.cash, 1000 + 1000 * 368);
    // This cash pays for exactly 65536 units, a count that is 0 in 16 bits, so the affordable
    // amount has to be limited before it is narrowed.
    game.ship.cash = 65536 * 36;
    game.dock.current_market.quantity[FOOD] = 60000;
    run("hold 60000");
    EXPECT_EQ(run("buy food 5"), "\nBuying 5t of Food        ");
    EXPECT_EQ(game.ship.cash, 65536 * 36 - 5 * 36);
    // The count is shown signed: 40000 units show as 40000 - 65536.
    EXPECT_EQ(run("buy food 40000"), "\nBuying -25536t of Food        ");
    EXPECT_EQ(game.ship.cargo[FOOD], 40005);
}

// A trade is cut to the room left in the counter it raises: 65533 aboard leaves room for 2, a
// stock of 65530 for 5.
TEST_F(Trading, CountersNeverWrap) {
    constexpr std::int32_t cash_max = std::numeric_limits<std::int32_t>::max();
    // Cargo at its top: nothing more is bought.
    game.ship.cargo[GOLD] = 65535;
    game.ship.cash = 1000000;
    EXPECT_EQ(run("buy gold 1"), "Cannot buy any Gold        ");
    game.ship.cargo[GOLD] = 65533;
    EXPECT_EQ(run("buy gold 7"), "\nBuying 2kg of Gold        ");
    EXPECT_EQ(game.ship.cargo[GOLD], 65535);
    // The market's stock at its top: nothing more is sold.
    game.dock.current_market.quantity[GOLD] = 65530;
    EXPECT_EQ(run("sell gold 100"), "\nSelling 5kg of Gold        ");
    EXPECT_EQ(game.dock.current_market.quantity[GOLD], 65535);
    EXPECT_EQ(run("sell gold 1"), "Cannot sell any Gold        ");
    // Cash near its top: sell only what keeps it in range.
    game.dock.current_market.quantity[GOLD] = 0;
    // Room for 3 * 368 + 5 = 1109 more: three sales fit and leave 5, too little for a fourth.
    game.ship.cash = cash_max - 368 * 3 - 5;
    EXPECT_EQ(run("sell gold 10"), "\nSelling 3kg of Gold        ");
    EXPECT_EQ(game.ship.cash, cash_max - 5);
    EXPECT_EQ(run("sell gold 10"), "Cannot sell any Gold        ");
    EXPECT_EQ(game.ship.cash, cash_max - 5);
}

// Fuel counts tenths, 70 in a full tank, and each costs 2 of cash. From 37 the tank takes 33 for
// 66, which leaves 934; with 21 in cash it takes 10 and 1 is left. Parts of a tenth are dropped,
// so 2.35 buys 23. 6553.6 is 65536 tenths and wraps to 0, while -1 gives 65526 and fills the tank.
// The lines with 1e30 go by their sign instead.
TEST_F(Trading, FuelUpToTheTankAndTheCash) {
    EXPECT_EQ(run("fuel 1"), "\nCan't buy any fuel\nBuying 0.0LY fuel");  // full tank
    EXPECT_TRUE(last_result);
    const struct {
        std::uint16_t fuel;
        std::int32_t cash;
        const char* line;
        std::uint16_t fuel_after;
        std::int32_t cash_after;
    } cases[] = {
        {37, 1000, "fuel 5", 70, 934},
        {37, 20, "fuel 5", 47, 0},
        {37, 21, "fuel 5", 47, 1},
        {37, 1, "fuel 5", 37, 1},
        {0, 1000, "fuel 2.35", 23, 954},
        {0, 1000, "fuel 0.05", 0, 1000},
        {0, 1000, "fuel -1", 70, 860},
        {0, 1000, "fuel 6553.6", 0, 1000},
        {0, 1000, "fuel 1e30", 70, 860},
        {0, 1000, "fuel -1e30", 0, 1000},
        {0, 1000, "fuel", 0, 1000},
        {0, 1000, "f 1e999", 70, 860},
        // The floor of -0.5 tenths is -1, read modulo 65536: it fills the tank.
        {34, 1000, "fuel -0.05", 70, 928},
    };
    for (const auto& c : cases) {
        game.ship.fuel = c.fuel;
        game.ship.cash = c.cash;
        run(c.line);
        EXPECT_EQ(game.ship.fuel, c.fuel_after) << c.line << " from " << c.fuel << ", " << c.cash;
        EXPECT_EQ(game.ship.cash, c.cash_after) << c.line << " from " << c.fuel << ", " << c.cash;
    }
    game.ship.fuel = 37;
    game.ship.cash = 1000;
    EXPECT_EQ(run("fuel 5"), "\nBuying 3.3LY fuel");
}

// The functions return the amount actually moved: 65535 asked for with 60 in the tank gives 10,
// and goods not to be had give 0.
TEST_F(Trading, BuyFuelAndGoodsDirectly) {
    game.ship.fuel = 60;
    EXPECT_EQ(buy_fuel(game.ship, 65535), 10);
    EXPECT_EQ(game.ship.fuel, 70);
    EXPECT_EQ(buy_goods(game.ship, game.dock.current_market, COMPUTERS, 5), 0);
    EXPECT_EQ(sell_goods(game.ship, game.dock.current_market, FOOD, 5), 0);
}

// The fuel a jump needs bought first, and the tank it leaves: what the tank lacks, bought as
// late as it can be, at 0.2 credits a tenth.
TEST(FuelForAJump, WhatTheTankLacksAndWhatItLeaves) {
    // A distance of 57 on a tank of 10 lacks 47, and the jump then uses up everything. Both
    // results stop at 0 instead of wrapping, and the lack is not capped at a full tank, as 666
    // shows.
    const struct {
        std::uint16_t tank, distance, lacking, left;
    } cases[] = {
        {70, 57, 0, 13}, {10, 57, 47, 0}, {57, 57, 0, 0}, {0, 0, 0, 0}, {0, 666, 666, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fuel_lacking(c.tank, c.distance), c.lacking) << c.tank << " " << c.distance;
        EXPECT_EQ(tank_after(c.tank, c.distance), c.left) << c.tank << " " << c.distance;
    }
    EXPECT_EQ(fuel_cost(47), 94);
    EXPECT_EQ(fuel_cost(0), 0);
}

// As a signed number 0xFFFF would be -1 and would come out as the smaller.
TEST(MinU16, ComparesUnsigned) {
    EXPECT_EQ(min_u16(5, 9), 5);
    EXPECT_EQ(min_u16(9, 5), 5);
    EXPECT_EQ(min_u16(0xFFFF, 1), 1);
    EXPECT_EQ(min_u16(7, 7), 7);
}

}  // namespace
