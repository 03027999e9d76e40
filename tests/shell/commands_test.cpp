/*
 * Drives whole command lines through the dispatcher by way of the started-game fixture. An unknown
 * first word is echoed in an error and gives false; a known one passes the rest of the line to its
 * handler, whose result comes back.
 */
#include "shell/commands.h"

#include <gtest/gtest.h>

#include "game_fixture.h"

namespace {

using Dispatch = NewGame;

TEST_F(Dispatch, UnknownWordsAreEchoedAsTyped) {
    // Only the first word is echoed, a tab counts as part of it, and percent signs print as plain
    // text.
    const struct {
        const char* line;
        const char* output;
    } cases[] = {
        {"", "\n Bad command ()"},
        {"    ", "\n Bad command ()"},
        {"XYZ", "\n Bad command (XYZ)"},
        {"%s%n", "\n Bad command (%s%n)"},
        {"buys food", "\n Bad command (buys)"},
        {"mkt\t", "\n Bad command (mkt\t)"},
        {"\xff\xfe", "\n Bad command (\xff\xfe)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.line), c.output) << c.line;
        EXPECT_FALSE(last_result) << c.line;
    }
}

TEST_F(Dispatch, HandlersGetTheRestInTheCaseTyped) {
    EXPECT_EQ(run("BUY FOOD 5"), "\nBuying 5t of Food        ");
    EXPECT_EQ(run("  help"), run("help"));
    // Two spaces: the handler's own word split passes over the leading space.
    EXPECT_EQ(run("buy  food 2"), "\nBuying 2t of Food        ");
    // Both purchases land in the same game: 5 + 2.
    EXPECT_EQ(state.cargo[0], 7);
}

TEST_F(Dispatch, ReturnsTheHandlersResult) {
    run("mkt");
    EXPECT_TRUE(last_result);
    run("hold 0");
    EXPECT_TRUE(last_result);
    run("buy xyz");
    EXPECT_FALSE(last_result);
}

}  // namespace
