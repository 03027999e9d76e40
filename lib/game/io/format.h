// Numbers as the game shows them ("%i", "%u", "%X", and "%.1f" of a count of tenths), written
// into the caller's buffer: the one place the project turns a number into text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The most characters each writes: ten digits and a sign; and for tenths, the point too.
inline constexpr std::size_t INT_TEXT_MOST = 11;
inline constexpr std::size_t TENTHS_TEXT_MOST = 12;  // "-214748364.8"
inline constexpr std::size_t HEX_TEXT_MOST = 8;

// Each writes at `to`, which has room for the most it can write, and returns the end of what
// it wrote. No terminator is written.
char* format_int(char* to, std::int32_t value);
char* format_uint(char* to, std::uint32_t value);
// "%.1f" of tenths / 10: 1000 is "100.0", -5 is "-0.5". Exact, with no floating point.
char* format_tenths(char* to, std::int32_t tenths);
// "%X": capitals, no leading zeros.
char* format_hex(char* to, std::uint32_t value);

// The same as a string, for front ends that build text rather than stream it. In the header:
// the game itself builds no strings, and needs none of what they need from the C++ runtime.
inline std::string tenths_text(std::int32_t tenths) {
    char text[TENTHS_TEXT_MOST];
    return std::string(text, format_tenths(text, tenths));
}
