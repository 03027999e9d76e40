// An argument of a command line as the programs read it and as their messages show it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The argument as a message shows it, so that no byte of it acts on the terminal and none is
// lost: valid UTF-8 as it is; \a \b \t \n \v \f \r and \e for those controls; \\ for a
// backslash; \xHH (two small hex digits) for any other byte below 0x20, for 0x7f, for each
// byte of a C1 control (U+0080 to U+009F, which some terminals act on), and for each byte that
// is not part of a valid UTF-8 character.
std::string shown(std::string_view argument);

// Bytes in the valid UTF-8 character that `text` begins with: 1 to 4, or 0 when it begins
// with no valid character (an empty text, a stray byte, a character cut short, an overlong
// form, a surrogate or a code point beyond U+10FFFF).
std::size_t utf8_character_length(std::string_view text);

// The whole text as a decimal in the game's syntax: a sign, digits with at most one point,
// and an exponent; no hexadecimal, infinity or NaN, and nothing before or after. Its value is
// the game's reading of it (a tiny exponent gives 0, a huge one an infinity).
std::optional<double> decimal_argument(const char* text);

// True when the whole text has the form of a whole number: decimal digits alone, no sign.
bool is_whole_argument(const char* text);

// The whole text as a whole number of decimal digits alone (no sign: '+1' and '-0' are not
// whole numbers), up to `most`; nothing for any other text or a larger number.
std::optional<std::uint64_t> whole_argument(const char* text, std::uint64_t most);
