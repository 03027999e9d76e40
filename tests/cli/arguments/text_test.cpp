#include "arguments/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace std::string_literals;

TEST(ShownArgument, EscapesWhatATerminalWouldActOn) {
    const struct {
        std::string argument;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"LAVE #7 --from=x 'y'", "LAVE #7 --from=x 'y'"},
        {"\a\b\t\n\v\f\r\x1b", "\\a\\b\\t\\n\\v\\f\\r\\e"},
        {"\x1b]2;X\a\x1b[31m", "\\e]2;X\\a\\e[31m"},  // a title and a colour, both shown
        {"a\\b", "a\\\\b"},  // so that an escape in the text cannot pass for one of ours
        {"\x01\x1f\x7f"s + '\0', "\\x01\\x1f\\x7f\\x00"},
        // Valid UTF-8, of two, three and four bytes, as it is.
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e",
         "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e"},
        {"\xc2\xa0\xf4\x8f\xbf\xbf", "\xc2\xa0\xf4\x8f\xbf\xbf"},  // U+00A0 and U+10FFFF
        // The C1 controls, U+0080 to U+009F: each byte of the character.
        {"\u0080\u009b31m\u009f", "\\xc2\\x80\\xc2\\x9b31m\\xc2\\x9f"},
        // Bytes of no valid character, one at a time; what follows them is read afresh.
        {"\xff", "\\xff"},
        {"x\xc3(", "x\\xc3("},                         // a character cut short by an ASCII byte
        {"\xc3", "\\xc3"},                             // ... or by the end
        {"\xe2\x82", "\\xe2\\x82"},                    // a lead and a continuation: two strays
        {"\x80\xbf", "\\x80\\xbf"},                    // continuations without a lead
        {"\xc0\xaf\xc1\xbf", "\\xc0\\xaf\\xc1\\xbf"},  // overlong forms of / and DEL
        {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},           // an overlong three-byte form
        {"\xf0\x8f\xbf\xbf", "\\xf0\\x8f\\xbf\\xbf"},  // an overlong four-byte form
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
        {"\xf5\x80\x80\x80", "\\xf5\\x80\\x80\\x80"},
        {"\xc3\xc3\xa9", "\\xc3\xc3\xa9"},  // a stray lead, then a whole character
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.argument), c.shown) << testing::PrintToString(c.argument);
}

TEST(ShownArgument, Utf8CharacterLengths) {
    const struct {
        std::string text;
        std::size_t length;
    } cases[] = {
        {"", 0},
        {"a", 1},
        {"\x7f", 1},
        {"\xc2\x80", 2},
        {"\xdf\xbf", 2},
        {"\xc3\xa9x", 2},
        {"\xe0\xa0\x80", 3},      // U+0800, the first of three bytes
        {"\xe0\x9f\xbf", 0},      // U+07FF in three: overlong
        {"\xed\x9f\xbf", 3},      // U+D7FF
        {"\xed\xa0\x80", 0},      // U+D800, a surrogate
        {"\xee\x80\x80", 3},      // U+E000
        {"\xf0\x90\x80\x80", 4},  // U+10000, the first of four bytes
        {"\xf0\x8f\xbf\xbf", 0},  // U+FFFF in four: overlong
        {"\xf4\x8f\xbf\xbf", 4},  // U+10FFFF
        {"\xf4\x90\x80\x80", 0},  // U+110000
        {"\xc0\x80", 0},
        {"\xc1\xbf", 0},
        {"\xf5\x80\x80\x80", 0},
        {"\xff", 0},
        {"\x80", 0},
        {"\xe2\x82", 0},   // cut short by the end
        {"\xe2\x82x", 0},  // ... by another byte
        {"\xf0\x9d\x84", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8_character_length(c.text), c.length) << testing::PrintToString(c.text);
}

TEST(DecimalArgument, TheWholeTextInTheGamesSyntax) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"7", 7.0},
        {"7.0", 7.0},
        {"+.5e1", 5.0},
        {"5.", 5.0},
        {".5", 0.5},
        {"-0.1", -0.1},
        {"1E3", 1000.0},
        {"2e-1", 0.2},
        {"214748364.7", 214748364.7},
        {"1e-400", 0.0},  // as the game reads it
        {"1e400", std::numeric_limits<double>::infinity()},
        // Nothing before or after, no other forms.
        {"", std::nullopt},
        {" 7", std::nullopt},
        {"7 ", std::nullopt},
        {"7.0LY", std::nullopt},
        {"100,5", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"e5", std::nullopt},
        {"0x10", std::nullopt},
        {"0x1p3", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"--5", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decimal_argument(c.text), c.value) << c.text;
}

TEST(WholeArgument, DigitsWithinTheirLimit) {
    constexpr std::uint64_t ALL = std::numeric_limits<std::uint64_t>::max();
    const struct {
        const char* text;
        std::uint64_t most;
        std::optional<std::uint64_t> value;
    } cases[] = {
        {"0", 255, 0},
        {"255", 255, 255},
        {"256", 255, std::nullopt},
        {"+20", 65535, std::nullopt},  // digits alone: no sign, as the atlas's manual says
        {"-0", 65535, std::nullopt},
        {"007", 8, 7},
        {"9", 8, std::nullopt},
        {"1000000", 1000000, 1000000},
        {"1000001", 1000000, std::nullopt},
        {"18446744073709551615", ALL, ALL},
        {"18446744073709551616", ALL, std::nullopt},
        {"99999999999999999999999", ALL, std::nullopt},
        {"", 8, std::nullopt},
        {"+", 8, std::nullopt},
        {"-1", 65535, std::nullopt},
        {"20.5", 65535, std::nullopt},
        {"0x14", 65535, std::nullopt},
        {"5 ", 8, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(whole_argument(c.text, c.most), c.value) << c.text << " up to " << c.most;
    // The form alone, whatever the size: what may follow an option as its number.
    for (const char* text : {"1", "007", "99999999999999999999999"})
        EXPECT_TRUE(is_whole_argument(text)) << text;
    for (const char* text : {"", "+", "+5", "-0", "-5", "5a", " 5", "0x5", "stray"})
        EXPECT_FALSE(is_whole_argument(text)) << text;
}

}  // namespace
