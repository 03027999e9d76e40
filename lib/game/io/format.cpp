// Numbers as the game shows them. The digits are the game's own code rather than
// std::to_chars, which cost 6 % more of a whole game's instructions (see
// docs/performance.md): prices, cash and distances make up much of a long game's output.
#include "io/format.h"

#include <cstring>

namespace {

// "00" to "99": decimal digits are laid out two at a time, which halves the divisions.
constexpr char DIGIT_PAIRS[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243"
    "4445464748495051525354555657585960616263646566676869707172737475767778798081828384858687"
    "888990919293949596979899";

std::size_t digit_count(std::uint32_t value) {
    // Most numbers a game shows are small: count up from one digit.
    std::size_t digits = 1;
    for (std::uint32_t limit = 10; digits < 10 && value >= limit; limit *= 10)
        ++digits;
    return digits;
}

// Writes the decimal digits of `value` to end just before `end`.
void decimal_before(char* end, std::uint32_t value) {
    for (; value >= 100; value /= 100) {
        end -= 2;
        std::memcpy(end, DIGIT_PAIRS + 2 * (value % 100), 2);
    }
    if (value >= 10) {
        end -= 2;
        std::memcpy(end, DIGIT_PAIRS + 2 * value, 2);
    } else {
        *--end = static_cast<char>('0' + value);
    }
}

// Unsigned magnitudes, since the most negative value has no positive twin.
char* format_signed(char* to, bool negative, std::uint32_t magnitude) {
    if (negative) *to++ = '-';
    char* const end = to + digit_count(magnitude);
    decimal_before(end, magnitude);
    return end;
}

std::uint32_t magnitude_of(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return value < 0 ? 0u - bits : bits;
}

}  // namespace

char* format_int(char* to, std::int32_t value) {
    return format_signed(to, value < 0, magnitude_of(value));
}

char* format_uint(char* to, std::uint32_t value) {
    return format_signed(to, false, value);
}

char* format_tenths(char* to, std::int32_t tenths) {
    // The whole count's digits, with a point before the last one.
    const std::uint32_t units = magnitude_of(tenths);
    to = format_signed(to, tenths < 0, units / 10);
    to[0] = '.';
    to[1] = static_cast<char>('0' + units % 10);
    return to + 2;
}

char* format_hex(char* to, std::uint32_t value) {
    std::size_t digits = 1;
    for (std::uint32_t v = value >> 4; v != 0; v >>= 4)
        ++digits;
    for (std::size_t i = digits; i-- > 0; value >>= 4)
        to[i] = "0123456789ABCDEF"[value & 0xF];
    return to + digits;
}

std::string tenths_text(std::int32_t tenths) {
    char text[TENTHS_TEXT_MOST];
    return std::string(text, format_tenths(text, tenths));
}
