/*
 * Plays the help, quit, rand and cash commands through run(), which hands back what a line printed
 * while last_result keeps its outcome. The tests then look at the game state each command left,
 * starting from the state the fixture set up.
 */
#include "shell/housekeeping.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/expected_texts.h"
#include "support/game_fixture.h"

namespace {

using Housekeeping = NewGame;

TEST_F(Housekeeping, HelpPrintsTheSixteenLinesWhateverFollows) {
    for (const char* line : {"help", "h", "HELP me", "hel 5"}) {
        EXPECT_EQ(run(line), HELP_TEXT) << line;
        EXPECT_TRUE(last_result);
    }
}

TEST_F(Housekeeping, QuitAsksTheLoopToEndAndPrintsNothing) {
    EXPECT_EQ(run("quit now please"), "");
    EXPECT_TRUE(game.quit_requested);
}

TEST_F(Housekeeping, RandTogglesWithoutTouchingTheOwnGenerator) {
    const std::uint16_t own = game.generators.own_generator_state;
    EXPECT_EQ(run("rand"), "");
    EXPECT_EQ(game.generators.native_generator, 0);
    EXPECT_EQ(run("r"), "");
    EXPECT_EQ(game.generators.native_generator, 1);
    EXPECT_EQ(game.generators.own_generator_state, own);
}

// Cash is held in tenths: 1.25 comes to 12.5 and is cut toward zero to 12, so -1.25 gives -12,
// where a floor would give -13.
TEST_F(Housekeeping, CashAddsTenTimesTheNumberTruncated) {
    const struct {
        const char* line;
        std::int32_t added;
    } cases[] = {
        {"cash +100", 1000},    {"cash 1.25", 12}, {"cash -1.25", -12},
        {"cash 5abc", 50},      {"cash 0.3", 3},   {"cash 4000", 40000},
        {"cash -5000", -50000}, {"c 1e3", 10000},  {"cash 0.19", 1},
    };
    for (const auto& c : cases) {
        game.ship.cash = 1000;
        EXPECT_EQ(run(c.line), "") << c.line;
        EXPECT_TRUE(last_result) << c.line;
        EXPECT_EQ(game.ship.cash, 1000 + c.added) << c.line;
    }
}

// An amount that truncates to 0 tenths, such as 0.05, is refused just like text.
TEST_F(Housekeeping, CashOfNoAmountIsNotUnderstood) {
    for (const char* line : {"cash", "cash 0", "cash 0.05", "cash -0.05", "cash x", "cash 0x10",
                             "cash inf", "cash nan", "cash 1e-999"}) {
        game.ship.cash = 1000;
        EXPECT_EQ(run(line), "Number not understood") << line;
        EXPECT_FALSE(last_result) << line;
        EXPECT_EQ(game.ship.cash, 1000) << line;
    }
}

TEST_F(Housekeeping, CashSaturatesAtTheSigned32BitEnds) {
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    run("cash 1e30");
    EXPECT_EQ(game.ship.cash, hi);
    run("cash 1");
    EXPECT_EQ(game.ship.cash, hi);
    // The amount is clamped before it is added: 2147483647 - 2147483648 = -1. Adding the infinity
    // first would end at lo instead.
    run("cash -1e999");  // an infinity, clamped
    EXPECT_EQ(game.ship.cash, -1);
    // Ten times this is exactly lo, so added to -1 it passes the lower end and stops there.
    run("cash -214748364.8");
    EXPECT_EQ(game.ship.cash, lo);
    run("cash -5");
    EXPECT_EQ(game.ship.cash, lo);
}

}  // namespace
