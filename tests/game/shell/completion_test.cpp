#include "shell/completion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace {

using Completion = NewGame;

std::vector<std::string> offered(const Game& game, const std::string& line) {
    static Completions found;  // large: off the stack
    complete_word(*game.galaxy, game.ship, game.dock, line.c_str(), line.size(), found);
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
    complete_word(*game.galaxy, game.ship, game.dock, "jump lees", 9, found);
    EXPECT_TRUE(found.ends_the_line);
    complete_word(*game.galaxy, game.ship, game.dock, "buy fo", 6, found);
    EXPECT_FALSE(found.ends_the_line);
    // After a change of galaxy, that galaxy's names.
    run("galhyp");
    EXPECT_EQ(offered(game, "jump lees"), Words{});
}

// Lave's chart in galaxy 1: Reorte 4.4, Riedquat 7.0, Leesti 3.8, Zaonce 5.7, Diso 3.6 and
// Orerve 6.8 light years away, in table order.
TEST_F(Completion, AfterJumpTheSystemsTheFuelReachesWhenAnyBeginSo) {
    const int lave = system_index(*game.galaxy, "LAVE");
    const int zaonce = system_index(*game.galaxy, "ZAONCE");
    ASSERT_EQ(game.dock.current_system, lave);
    const struct {
        int at;
        std::uint16_t fuel;
        const char* line;
        Words words;  // empty: the whole galaxy, as sneak offers it
    } cases[] = {
        {lave, 70, "jump ", {"reorte", "riedquat", "leesti", "zaonce", "diso", "orerve"}},
        {lave, 40, "jump ", {"leesti", "diso"}},
        // Not the system the ship is at: a jump there is a bad jump.
        {lave, 70, "jump l", {"leesti"}},
        {lave, 70, "J R", {"reorte", "riedquat"}},
        {lave, 70, "j ri", {"riedquat"}},  // exactly as far as the fuel
        {lave, 69, "j ri", {}},            // a tenth beyond: none the fuel reaches begins so
        {lave, 57, "jump z", {"zaonce"}},
        {lave, 56, "jump z", {}},
        {lave, 40, "jump z", {}},
        {lave, 0, "jump ", {}},
        {lave, 70, "jump la", {}},  // only Lave itself begins so
        // From another dock: Lave is 5.7 light years from Zaonce.
        {zaonce, 57, "jump la", {"lave"}},
        {zaonce, 56, "jump la", {}},
    };
    for (const auto& c : cases) {
        game.dock.current_system = static_cast<std::uint16_t>(c.at);
        game.ship.fuel = c.fuel;
        std::string sneak = c.line;
        sneak.replace(0, sneak.find(' '), "sneak");
        const Words whole = offered(game, sneak);
        EXPECT_EQ(offered(game, c.line), c.words.empty() ? whole : c.words)
            << c.line << " at " << c.at << " with fuel " << c.fuel;
        ASSERT_FALSE(whole.empty()) << sneak;
    }
}

TEST_F(Completion, SneakAndInfoOfferTheWholeGalaxyWhateverTheFuel) {
    for (const std::uint16_t fuel : {0, 40, 70}) {
        game.ship.fuel = fuel;
        EXPECT_EQ(offered(game, "sneak ").size(), 256u) << fuel;
        EXPECT_EQ(offered(game, "info ").size(), 256u) << fuel;
        EXPECT_EQ(offered(game, "sn la"), offered(game, "i la")) << fuel;
        const Words names = offered(game, "i l");
        for (const char* name : {"lave", "leesti"})
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
}

TEST_F(Completion, OnlyTheTextBeforeTheCursorCounts) {
    static Completions found;
    const char line[] = "buy fo 5";
    complete_word(*game.galaxy, game.ship, game.dock, line, 6, found);  // the cursor after "fo"
    ASSERT_EQ(found.count, 1);
    EXPECT_STREQ(found.words[0], "food");
    const std::string long_word(40, 'a');
    EXPECT_EQ(offered(game, "buy " + long_word), Words{});  // longer than any word
    // A first word longer than any word is no command: nothing is offered after it.
    EXPECT_EQ(offered(game, std::string(40, 'b') + " fo"), Words{});
    EXPECT_EQ(offered(game, std::string(19, 'b') + " fo"), Words{});
}

}  // namespace
