#include "shell/completion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace {

using Completion = NewGame;

std::vector<std::string> offered(const Game& game, const std::string& line) {
    static Completions found;  // large: off the stack
    complete_word(*game.galaxy, line.c_str(), line.size(), found);
    return std::vector<std::string>(found.words, found.words + found.count);
}

using Words = std::vector<std::string>;

TEST_F(Completion, CommandWordsInTableOrder) {
    const struct {
        const char* line;
        Words words;
    } cases[] = {
        {"ju", {"jump"}},
        {"JU", {"jump"}},
        {"  s", {"sell", "sneak"}},  // leading spaces, as the dispatcher passes over them
        {"h", {"help", "hold"}},
        {"x", {}},
        {"buys", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(offered(game, c.line), c.words) << c.line;
    EXPECT_EQ(offered(game, "").size(), 14u);  // every command
}

TEST_F(Completion, GoodsAfterBuyAndSellAsThePlayerTypesThem) {
    const struct {
        const char* line;
        Words words;
    } cases[] = {
        {"buy fo", {"food"}},
        {"b FO", {"food"}},
        {"sell li", {"liquor/wines"}},
        {"s al", {"alloys", "alien"}},  // "Alien Items" is typed by its first word
        {"buy g", {"gold", "gem-strones"}},
        {"buy food ", {}},  // the amount is no name
        {"fuel fo", {}},
        {"mkt fo", {}},
        // "l" begins goods (liquor, luxuries) and systems (lave, leesti): after a command
        // that takes a number or nothing, neither.
        {"cash l", {}},
        {"mkt l", {}},
        {"help l", {}},
        {"hold l", {}},
        {"local l", {}},
        {"quit l", {}},
        {"rand l", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(offered(game, c.line), c.words) << c.line;
}

TEST_F(Completion, SystemNamesAfterJumpSneakAndInfo) {
    EXPECT_EQ(offered(game, "jump lees"), Words{"leesti"});
    EXPECT_EQ(offered(game, "sn diso"), Words{"diso"});
    EXPECT_EQ(offered(game, "i LAV"), Words{"lave"});
    EXPECT_EQ(offered(game, "info"), Words{"info"});  // still the command word
    EXPECT_EQ(offered(game, "info ").size(), 256u);
    EXPECT_EQ(offered(game, "galhyp la"), Words{});
    EXPECT_EQ(offered(game, "infos la"), Words{});  // no command begins so
    // A name ends its line: nothing may follow it.
    static Completions found;
    complete_word(*game.galaxy, "jump lees", 9, found);
    EXPECT_TRUE(found.ends_the_line);
    complete_word(*game.galaxy, "buy fo", 6, found);
    EXPECT_FALSE(found.ends_the_line);
    // After a change of galaxy, that galaxy's names.
    run("galhyp");
    EXPECT_EQ(offered(game, "jump lees"), Words{});
}

TEST_F(Completion, OnlyTheTextBeforeTheCursorCounts) {
    static Completions found;
    const char line[] = "buy fo 5";
    complete_word(*game.galaxy, line, 6, found);  // the cursor after "fo"
    ASSERT_EQ(found.count, 1);
    EXPECT_STREQ(found.words[0], "food");
    const std::string long_word(40, 'a');
    EXPECT_EQ(offered(game, "buy " + long_word), Words{});  // longer than any word
    // A first word longer than any word is no command: nothing is offered after it.
    EXPECT_EQ(offered(game, std::string(40, 'b') + " fo"), Words{});
    EXPECT_EQ(offered(game, std::string(19, 'b') + " fo"), Words{});
}

}  // namespace
