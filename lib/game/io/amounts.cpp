// Reading typed amounts as atoi and atof read them, without their undefined overflow.
#include "io/amounts.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Where a number's text starts: after leading white space and an optional sign.
struct NumberStart {
    const char* digits;
    bool negative;
};

NumberStart skip_blanks_and_sign(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\v' || *text == '\f' ||
           *text == '\r')
        ++text;
    const bool negative = *text == '-';
    if (*text == '+' || *text == '-') ++text;
    return {text, negative};
}

}  // namespace

std::uint16_t read_integer_amount(const char* text) {
    const NumberStart start = skip_blanks_and_sign(text);
    std::uint16_t value = 0;
    for (const char* p = start.digits; is_digit(*p); ++p) {
        // Wrapping modulo 65536 at every step gives the exact value modulo 65536.
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(*p - '0'));
    }
    return start.negative ? static_cast<std::uint16_t>(0u - value) : value;
}

double read_decimal_amount(const char* text) {
    const char* p = skip_blanks_and_sign(text).digits;
    // strtod, in the C locale that the game never leaves, reads decimal text as the game
    // does and rounds it correctly; keep it from the forms the game does not read:
    // "0x..." stops at the x, and inf and nan read as 0.
    const bool digit_first = is_digit(p[0]) || (p[0] == '.' && is_digit(p[1]));
    const bool hexadecimal = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    if (!digit_first || hexadecimal) return 0.0;
    return std::strtod(text, nullptr);
}

std::int32_t clamp_to_int32(double value) {
    constexpr std::int32_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t high = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(value)) return 0;
    if (value <= low) return low;
    if (value >= high) return high;
    return static_cast<std::int32_t>(value);  // truncates toward zero
}

std::int32_t floor_to_int32(double value) {
    const std::int32_t whole = clamp_to_int32(value);
    // Truncation went up for a negative fraction; the saturated ends stay where they are.
    const bool rounded_up = value < whole && whole != std::numeric_limits<std::int32_t>::min();
    return rounded_up ? whole - 1 : whole;
}

std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}
