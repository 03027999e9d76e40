// Amounts typed after a command: whole numbers of units, and decimal numbers.
#pragma once

#include <cstdint>

// The decimal integer at the start of `text` (leading white space, an optional sign,
// digits), taken modulo 65536: '-1' is 65535, '65536' is 0. No digits give 0.
std::uint16_t read_integer_amount(const char* text);

// The decimal number at the start of `text` (leading white space, an optional sign, digits
// with at most one point, an optional exponent), as the nearest double. No digit gives 0;
// hexadecimal, infinities and NaN are not numbers here. A huge exponent gives an infinity.
double read_decimal_amount(const char* text);

// `value` truncated toward zero into the signed 32-bit range, saturating at its ends; NaN
// is 0.
std::int32_t clamp_to_int32(double value);

// `value` rounded down (floor) into the signed 32-bit range, saturating at its ends; NaN is 0.
std::int32_t floor_to_int32(double value);

// a + b, saturating at the ends of the signed 32-bit range instead of wrapping.
std::int32_t saturating_add(std::int32_t a, std::int32_t b);
