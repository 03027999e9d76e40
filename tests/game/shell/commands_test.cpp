#include "shell/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "io/words.h"
#include "support/game_fixture.h"

namespace {

using Dispatch = NewGame;

TEST_F(Dispatch, UnknownWordsAreEchoedAsTyped) {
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
    EXPECT_EQ(game.ship.cargo[0], 7);
}

TEST_F(Dispatch, ReturnsTheHandlersResult) {
    run("mkt");
    EXPECT_TRUE(last_result);
    run("hold 0");
    EXPECT_TRUE(last_result);
    run("buy xyz");
    EXPECT_FALSE(last_result);
}

// What each abbreviation means, by the table's order.
TEST(CommandTable, AbbreviationsResolveInTableOrder) {
    const struct {
        const char* typed;
        const char* command;
    } cases[] = {
        {"b", "buy"},    {"bu", "buy"},     {"BUY", "buy"},       {"s", "sell"},
        {"sel", "sell"}, {"sn", "sneak"},   {"sneak", "sneak"},   {"f", "fuel"},
        {"j", "jump"},   {"c", "cash"},     {"m", "mkt"},         {"h", "help"},
        {"hel", "help"}, {"ho", "hold"},    {"hold", "hold"},     {"l", "local"},
        {"i", "info"},   {"g", "galhyp"},   {"GalHyp", "galhyp"}, {"q", "quit"},
        {"r", "rand"},   {"buys", nullptr}, {"mkts", nullptr},    {"x", nullptr},
        {"", nullptr},   {"hx", nullptr},
    };
    for (const auto& c : cases) {
        const std::uint16_t row = match_word(c.typed, command_table, COMMAND_COUNT);
        if (c.command == nullptr) {
            EXPECT_EQ(row, 0) << c.typed;
        } else {
            ASSERT_NE(row, 0) << c.typed;
            EXPECT_STREQ(command_table[row - 1].word, c.command) << c.typed;
        }
    }
}

// A line as the dispatcher reads it: the command its first word names, that word, and what
// follows the one character after it. Completion and the browser's engine read the same.
TEST(CommandTable, ALineIsReadAsTheDispatcherReadsIt) {
    const struct {
        const char* line;
        const char* command;  // nullptr: none
        const char* word;
        const char* rest;
    } cases[] = {
        {"b fo 5", "buy", "b", "fo 5"},
        {"  sn  lave", "sneak", "sn", " lave"},
        {"jump", "jump", "jump", ""},
        {"HO 30", "hold", "HO", "30"},
        {"buys fo", nullptr, "buys", "fo"},
        {"", nullptr, "", ""},
        {"   ", nullptr, "", ""},
        // A word too long for its buffer keeps its first 19 characters.
        {"abcdefghijklmnopqrstu x", nullptr, "abcdefghijklmnopqrs", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ParsedLine parsed = parse_line(c.line);
        if (c.command == nullptr) {
            EXPECT_EQ(parsed.row, 0);
        } else {
            ASSERT_NE(parsed.row, 0);
            EXPECT_STREQ(command_table[parsed.row - 1].word, c.command);
        }
        EXPECT_STREQ(parsed.word, c.word);
        EXPECT_STREQ(parsed.rest, c.rest);
    }
}

// The shortest start of each word that finds its own row: one letter where the word is the
// first of its letter, more behind an earlier row ("h" is help, so hold needs "ho"; "s" is
// sell, so sneak needs "sn").
TEST(CommandTable, EachWordsShortestStart) {
    const char* want[COMMAND_COUNT] = {"b",  "s",  "f", "j", "c", "m", "h",
                                       "ho", "sn", "l", "i", "g", "q", "r"};
    for (std::uint16_t row = 1; row <= COMMAND_COUNT; ++row)
        EXPECT_EQ(shortest_word(row), want[row - 1]) << command_table[row - 1].word;
}

// The dispatcher's lookup by first letter finds what a plain walk down the table finds, for
// every word of up to three characters over letters of both cases and a few others, and for
// every start of every command word.
TEST(CommandTable, TheLookupByLetterIsTheWalkDownTheTable) {
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{ 1\xe9";
    std::vector<std::string> words = {""};
    for (int length = 1; length <= 3; ++length) {
        const std::size_t before = words.size();
        for (std::size_t w = 0; w < before; ++w) {
            if (words[w].size() != static_cast<std::size_t>(length - 1)) continue;
            for (char c : alphabet)
                words.push_back(words[w] + c);
        }
    }
    for (const CommandEntry& entry : command_table) {
        for (std::size_t n = 1; n <= std::strlen(entry.word) + 1; ++n)
            words.push_back(std::string(entry.word, std::min(n, std::strlen(entry.word))) + "x");
        words.push_back(entry.word);
    }
    for (const std::string& word : words)
        ASSERT_EQ(find_command(word.c_str()),
                  match_word(word.c_str(), command_table, COMMAND_COUNT))
            << word;
}

// Each of the fourteen words, typed whole on a new game, runs its own command: what it prints
// and what it changes tell which one ran.
TEST_F(Dispatch, EveryWordRunsItsCommand) {
    const struct {
        const char* line;
        const char* output_start;  // the start of what it prints
        bool result;
    } cases[] = {
        {"buy food", "\nBuying 1t of Food        ", true},
        {"sell food", "Cannot sell any Food        ", true},
        {"fuel 1", "\nCan't buy any fuel\nBuying 0.0LY fuel", true},
        {"jump", "\nBad jump", false},
        {"cash 0", "Number not understood", false},
        {"mkt", "\nFood           3.6   16t   0", true},
        {"help", "\nCommands are:", true},
        {"hold 1", "", true},
        {"sneak", "\nBad jump", false},
        {"local", "Galaxy number 1\n *       LAVE", true},
        {"info", "\n\nSystem:  LAVE", true},
        {"galhyp", "", true},
        {"quit", "", true},
        {"rand", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        game = Game{};  // a new game each: none of them sees another's effect
        SetUp();
        const std::string said = run(c.line);
        EXPECT_EQ(said.substr(0, std::strlen(c.output_start)), c.output_start);
        EXPECT_EQ(last_result, c.result);
    }
    // The four that print nothing, by what they change.
    game = Game{};
    SetUp();
    run("hold 1");
    EXPECT_EQ(game.ship.holdspace, 1);
    run("galhyp");
    EXPECT_EQ(game.galaxy_number, 2);
    run("quit");
    EXPECT_TRUE(game.quit_requested);
    run("rand");
    EXPECT_EQ(game.generators.native_generator, 0);
}

}  // namespace
