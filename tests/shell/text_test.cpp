/*
 * Checks the text helpers behind command parsing, and the command table they search. A line is
 * split into a word and a rest, the word is compared as a case-insensitive prefix with the rows in
 * order, and the first match gives a row number counted from one, with 0 for none. The dispatcher
 * has its own lookup, match_command, which must agree with the general match_word over the same
 * table.
 */
#include "shell/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/commands.h"

namespace {

// The line before the split, then the word taken and what must remain in the line.
struct SplitCase {
    const char* line;
    const char* word;
    const char* rest;
};

TEST(SplitWord, TakesOneSpaceSeparatedWord) {
    const SplitCase cases[] = {
        {"  buy food 5", "buy", "food 5"},
        {"buy  food", "buy", " food"},  // only one space after the word is passed over
        {"mkt", "mkt", ""},
        {"mkt ", "mkt", ""},
        {"", "", ""},
        {"    ", "", ""},
        {"mkt\tx", "mkt\tx", ""},  // a tab belongs to the word
        {"a b c", "a", "b c"},
    };
    for (const SplitCase& c : cases) {
        // split_word changes the line in place, so each case works on a writable copy.
        char line[WORD_LEN];
        std::strcpy(line, c.line);
        // The old content shows that an empty line still sets the word to an empty string.
        char word[WORD_LEN] = "junk";
        split_word(line, word);
        EXPECT_STREQ(word, c.word) << "line '" << c.line << "'";
        EXPECT_STREQ(line, c.rest) << "line '" << c.line << "'";
    }
}

TEST(SplitWord, WordLongerThanItsBufferIsCutNotOverrun) {
    char line[64] = "abcdefghijklmnopqrstuvwxyz rest";
    char word[WORD_LEN];
    split_word(line, word);
    // The buffer holds 19 characters and the terminator. The letters t to z are dropped, not left
    // at the front of the line, so the rest still begins at the next word.
    EXPECT_STREQ(word, "abcdefghijklmnopqrs");
    EXPECT_STREQ(line, "rest");
}

TEST(IsPrefix, CaseInsensitiveForAsciiLettersOnly) {
    EXPECT_TRUE(is_prefix("b", "buy"));
    EXPECT_TRUE(is_prefix("BUY", "buy"));
    EXPECT_TRUE(is_prefix("buy", "buy"));
    // The typed word must be the shorter or equal one, and an empty word matches nothing, so a
    // blank line can't select the first row.
    EXPECT_FALSE(is_prefix("buys", "buy"));
    EXPECT_FALSE(is_prefix("", "buy"));
    EXPECT_FALSE(is_prefix("x", "buy"));
    EXPECT_TRUE(is_prefix("lE", "LEESTI"));
    // '@' and '`' sit next to the letters but have no other case.
    EXPECT_FALSE(is_prefix("@", "`"));
    // These two bytes differ by 0x20, just as an ASCII letter's two cases do, but lie outside
    // ASCII and so stay distinct.
    EXPECT_FALSE(is_prefix("\xE0", "\xC0"));
    EXPECT_TRUE(is_prefix("\xE0", "\xE0x"));
}

TEST(CaseChange, OnlyAsciiLettersChange) {
    EXPECT_EQ(upper_char('a'), 'A');
    EXPECT_EQ(upper_char('z'), 'Z');
    EXPECT_EQ(upper_char('A'), 'A');
    EXPECT_EQ(upper_char('{'), '{');
    EXPECT_EQ(upper_char('`'), '`');
    EXPECT_EQ(lower_char('A'), 'a');
    EXPECT_EQ(lower_char('Z'), 'z');
    EXPECT_EQ(lower_char('@'), '@');
    EXPECT_EQ(lower_char('['), '[');
    EXPECT_EQ(lower_char('\xC0'), '\xC0');
}

TEST(StripChar, RemovesEveryOccurrenceKeepingOrder) {
    char a[] = "..LE.A.";
    strip_char(a, '.');
    EXPECT_STREQ(a, "LEA");
    char b[] = "....";
    strip_char(b, '.');
    EXPECT_STREQ(b, "");
    char c[] = "LAVE";
    strip_char(c, '.');
    EXPECT_STREQ(c, "LAVE");
}

TEST(FieldText, FindsTheTerminatorAnywhereInTheField) {
    // At length 12 the field is full and has no terminator, so the array's own size must end the
    // text.
    for (std::size_t length = 0; length <= 12; ++length) {
        char name[12];
        std::memset(name, 'x', sizeof name);  // whatever follows the terminator is not read
        if (length < 12) name[length] = '\0';
        EXPECT_EQ(field_text(name), std::string(length, 'x')) << length;
    }
    char row[WORD_LEN] = "Food        ";
    EXPECT_EQ(field_text(row), "Food        ");
    row[0] = '\0';
    EXPECT_EQ(field_text(row), "");
    char high[WORD_LEN] =
        "\x80\xff\x01"
        "ab";  // bytes that the zero test must not mistake
    EXPECT_EQ(field_text(high),
              "\x80\xff\x01"
              "ab");
}

TEST(MatchWord, FirstMatchingRowCountedFromOne) {
    const char rows[3][WORD_LEN] = {"gold", "gem", "alien"};
    // Both gold and gem begin with g; the earlier row wins, and it takes a second letter to reach
    // gem.
    EXPECT_EQ(match_word("g", rows, 3), 1);
    EXPECT_EQ(match_word("ge", rows, 3), 2);
    EXPECT_EQ(match_word("ALIEN", rows, 3), 3);
    EXPECT_EQ(match_word("aliens", rows, 3), 0);
    EXPECT_EQ(match_word("", rows, 3), 0);
}

// What each abbreviation means, by the table's order.
TEST(CommandTable, AbbreviationsResolveInTableOrder) {
    // Order settles shared letters: s is sell, so sneak needs sn, and h is help, so hold needs ho.
    // A null command means that no row may match.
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
        const std::uint16_t row =
            match_word(c.typed, command_table, COMMAND_COUNT, &CommandEntry::word);
        if (c.command == nullptr) {
            EXPECT_EQ(row, 0) << c.typed;
        } else {
            // This must stop the test, since row 0 would make the index below -1.
            ASSERT_NE(row, 0) << c.typed;
            EXPECT_STREQ(command_table[row - 1].word, c.command) << c.typed;
        }
    }
}

TEST(CommandTable, TheDispatchersLookupIsMatchWordOverTheTable) {
    // Every word of one to three characters from letters of both cases, their neighbours
    // '@' and '`', and a few others.
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ@`[{ 1\xe0";
    char word[4] = {};
    for (char a : alphabet) {
        word[0] = a;
        // The added zero byte stands for a word that ends here, which brings in the shorter words.
        for (char b : alphabet + std::string(1, '\0')) {
            word[1] = b;
            for (char c : alphabet + std::string(1, '\0')) {
                // After an early end the third byte is cleared too; the fourth stays zero from the
                // initialiser and ends three-letter words.
                word[2] = b == '\0' ? '\0' : c;
                ASSERT_EQ(match_command(word),
                          match_word(word, command_table, COMMAND_COUNT, &CommandEntry::word))
                    << word;
            }
        }
    }
    // Longer words, which the loops above can't reach, including one that runs a letter past its
    // command.
    for (const char* w : {"", "sneak", "galhyp", "galhypx", "quit", "RAND", "hold", "help"}) {
        EXPECT_EQ(match_command(w),
                  match_word(w, command_table, COMMAND_COUNT, &CommandEntry::word))
            << w;
    }
}

// The order is part of the behaviour, because moving a row can change what an abbreviation means.
TEST(CommandTable, HoldsTheFourteenWordsInOrder) {
    const char* words[] = {"buy",  "sell",  "fuel",  "jump", "cash",   "mkt",  "help",
                           "hold", "sneak", "local", "info", "galhyp", "quit", "rand"};
    for (int i = 0; i < COMMAND_COUNT; ++i)
        EXPECT_STREQ(command_table[i].word, words[i]);
}

}  // namespace
