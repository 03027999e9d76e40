/*
 * Feeds literal lines and words to the helpers that split, compare, recase, strip and look up
 * command text, and checks their exact results. split_word yields a word, and match_word then
 * finds the table row which that word begins, by the rules that is_prefix shows. The tests share
 * no state and can run in any order.
 */
#include "io/words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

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
        char line[WORD_LEN];
        std::strcpy(line, c.line);
        // The buffer starts with text in it, so the blank lines prove that split_word writes an
        // empty word and does not just leave the buffer alone.
        char word[WORD_LEN] = "junk";
        const char* rest = split_word(line, word);
        EXPECT_STREQ(word, c.word) << "line '" << c.line << "'";
        EXPECT_STREQ(rest, c.rest) << "line '" << c.line << "'";
    }
}

TEST(SplitWord, WordLongerThanItsBufferIsCutNotOverrun) {
    // Of the 26 letters, a to s stay; t to z are dropped and must not turn up at the start of the
    // rest.
    char line[64] = "abcdefghijklmnopqrstuvwxyz rest";
    char word[WORD_LEN];
    EXPECT_STREQ(split_word(line, word), "rest");
    EXPECT_STREQ(word, "abcdefghijklmnopqrs");
}

TEST(IsPrefix, CaseInsensitiveForAsciiLettersOnly) {
    EXPECT_TRUE(is_prefix("b", "buy"));
    EXPECT_TRUE(is_prefix("BUY", "buy"));
    EXPECT_TRUE(is_prefix("buy", "buy"));
    EXPECT_FALSE(is_prefix("buys", "buy"));
    // An empty word is a prefix of nothing here, so a blank line cannot pick the first row of a
    // table.
    EXPECT_FALSE(is_prefix("", "buy"));
    EXPECT_FALSE(is_prefix("x", "buy"));
    EXPECT_TRUE(is_prefix("lE", "LEESTI"));
    // '@' and '`' sit next to the letters but have no other case.
    EXPECT_FALSE(is_prefix("@", "`"));
    EXPECT_FALSE(is_prefix("\xE0", "\xC0"));
    EXPECT_TRUE(is_prefix("\xE0", "\xE0x"));
}

TEST(CaseChange, OnlyAsciiLettersChange) {
    EXPECT_EQ(upper_char('a'), 'A');
    EXPECT_EQ(upper_char('z'), 'Z');
    EXPECT_EQ(upper_char('A'), 'A');
    // The brace and the backquote are the ASCII neighbours of z and a, where a range check off by
    // one would show.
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

// The same rows as texts and as records with a word: the first match counts, from 1.
TEST(MatchWord, FirstMatchingRowCountedFromOne) {
    const char rows[3][WORD_LEN] = {"gold", "gem", "alien"};
    const struct Record {
        const char* word;
        int payload;
    } records[3] = {{"gold", 7}, {"gem", 8}, {"alien", 9}};
    const struct {
        const char* word;
        std::uint16_t row;
    } cases[] = {{"g", 1}, {"ge", 2}, {"GEM", 2}, {"ALIEN", 3}, {"aliens", 0}, {"", 0}, {"x", 0}};
    // "g" fits both gold and gem and gives 1; "ge" rules out gold and gives 2. Zero stays free to
    // mean no match.
    for (const auto& c : cases) {
        EXPECT_EQ(match_word(c.word, rows, 3), c.row) << c.word;
        EXPECT_EQ(match_word(c.word, records, 3), c.row) << c.word;
    }
    EXPECT_EQ(match_word("g", rows, 0), 0);  // no rows, no match
}

}  // namespace
