/*
 * Pins down how amount text becomes numbers: one reader yields whole numbers wrapped to 16 bits,
 * another yields doubles, and two conversions narrow a double to 32 bits by truncation or by
 * floor. Text with no number at its start reads as 0 rather than as an error. Doubles beyond 32
 * bits saturate, as does the 32-bit addition, whereas the integer reader wraps.
 */
#include "io/amounts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(IntegerAmount, ExactValueModulo65536) {
    // Digits count until the first other character, and a sign must touch its digits, so " - 3"
    // gives 0. Wrapping applies to the exact value, however long: 4294967297 is 65536 * 65536 + 1
    // and gives 1, and -5 gives 65536 - 5 = 65531.
    const struct {
        const char* text;
        std::uint16_t value;
    } cases[] = {
        {"5", 5},
        {"  \t\n\v\f\r42", 42},
        {"+7", 7},
        {"-1", 65535},
        {"-5", 65531},
        {"65535", 65535},
        {"65536", 0},
        {"4294967297", 1},
        {"123456789012345678901234567890", 0x0AD2},
        {"12abc", 12},
        {"", 0},
        {"x", 0},
        {"-", 0},
        {"+-3", 0},
        {" - 3", 0},
        {"0x10", 0},
        {"0X10", 0},
        {"3.9", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_integer_amount(c.text), c.value) << c.text;
}

TEST(DecimalAmount, ReadsDecimalTextOnly) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"100", 100.0},  {"+100", 100.0},    {"1.25", 1.25}, {"-1.25", -1.25}, {"5abc", 5.0},
        {" \t1.5", 1.5}, {".5", 0.5},        {"5.", 5.0},    {"1e3", 1000.0},  {"1E+2", 100.0},
        {"2e-1", 0.2},   {"1.5e", 1.5},                       // an exponent needs a digit
        {"1.5e+", 1.5},  {"1.5ex", 1.5},     {"1.2.3", 1.2},  // one point at most
        {"0x10", 0.0},   {"0X10", 0.0},  // no hexadecimal: reading stops at the x
        {"inf", 0.0},    {"-infinity", 0.0}, {"nan", 0.0},   {".", 0.0},       {"-.", 0.0},
        {"", 0.0},       {"e5", 0.0},        {"0.3", 0.3},
    };
    // The comparison is exact, so "0.3" must give the very double that the literal 0.3 does, with
    // no rounding error gathered digit by digit.
    for (const auto& c : cases)
        EXPECT_EQ(read_decimal_amount(c.text), c.value) << c.text;
}

TEST(DecimalAmount, HugeExponentGivesInfinity) {
    EXPECT_EQ(read_decimal_amount("1e999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(read_decimal_amount("-1e999"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(read_decimal_amount("1e-999"), 0.0);
}

TEST(ClampToInt32, TruncatesTowardZeroAndSaturates) {
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(clamp_to_int32(12.5), 12);
    EXPECT_EQ(clamp_to_int32(-12.5), -12);
    EXPECT_EQ(clamp_to_int32(-0.5), 0);
    // The fraction goes before the limit matters: 2147483647.9 truncates to the maximum itself.
    EXPECT_EQ(clamp_to_int32(2147483647.9), hi);
    EXPECT_EQ(clamp_to_int32(1e30), hi);
    EXPECT_EQ(clamp_to_int32(-2147483648.9), lo);
    EXPECT_EQ(clamp_to_int32(-1e30), lo);
    EXPECT_EQ(clamp_to_int32(std::numeric_limits<double>::infinity()), hi);
    EXPECT_EQ(clamp_to_int32(-std::numeric_limits<double>::infinity()), lo);
    // NaN is neither above nor below a limit, so range comparisons alone would not catch it, and
    // converting it to an integer is undefined in C++.
    EXPECT_EQ(clamp_to_int32(std::numeric_limits<double>::quiet_NaN()), 0);
}

// Fuel is bought by the floor of ten times the amount: down for every fraction, negative
// ones included, and saturating at the ends.
TEST(FloorToInt32, RoundsDownAndSaturates) {
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    // The rows near the ends tell flooring from saturation: -2147483647.5 floors to exactly the
    // minimum, while -2147483648.9 would floor below it and is held there.
    const struct {
        double value;
        std::int32_t floor;
    } cases[] = {
        {12.5, 12},
        {12.0, 12},
        {-12.5, -13},
        {-12.0, -12},
        {-0.5, -1},
        {-0.0, 0},
        {0.25, 0},
        {69.99999, 69},
        {2147483646.5, 2147483646},
        {2147483647.9, hi},
        {1e30, hi},
        {-2147483647.5, lo},
        {-2147483648.0, lo},
        {-2147483648.9, lo},
        {-1e30, lo},
        {std::numeric_limits<double>::infinity(), hi},
        {-std::numeric_limits<double>::infinity(), lo},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(floor_to_int32(c.value), c.floor) << c.value;
}

TEST(SaturatingAdd, StopsAtTheEndsInsteadOfWrapping) {
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(saturating_add(1000, 5), 1005);
    EXPECT_EQ(saturating_add(1000, -2000), -1000);
    EXPECT_EQ(saturating_add(hi, 1), hi);
    // This sum lands exactly on the maximum without overflowing, so the limit itself is an
    // ordinary result.
    EXPECT_EQ(saturating_add(hi - 1, 1), hi);
    EXPECT_EQ(saturating_add(lo, -1), lo);
    // Operands of opposite sign cannot overflow, so even the two extremes give their true sum.
    EXPECT_EQ(saturating_add(lo, hi), -1);
}

}  // namespace
