// Numbers as the game shows them.
#include "io/format.h"

#include <charconv>

namespace {

// Unsigned magnitudes, since the most negative value has no positive twin.
std::uint32_t magnitude_of(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return value < 0 ? 0u - bits : bits;
}

}  // namespace

char* format_int(char* to, std::int32_t value) {
    return std::to_chars(to, to + INT_TEXT_MOST, value).ptr;
}

char* format_uint(char* to, std::uint32_t value) {
    return std::to_chars(to, to + INT_TEXT_MOST, value).ptr;
}

char* format_tenths(char* to, std::int32_t tenths) {
    // The whole count's digits, with a point before the last one.
    const std::uint32_t units = magnitude_of(tenths);
    if (tenths < 0) *to++ = '-';
    to = format_uint(to, units / 10);
    to[0] = '.';
    to[1] = static_cast<char>('0' + units % 10);
    return to + 2;
}

char* format_hex(char* to, std::uint32_t value) {
    char* const end = std::to_chars(to, to + HEX_TEXT_MOST, value, 16).ptr;
    for (char* p = to; p != end; ++p) {
        if (*p >= 'a') *p = static_cast<char>(*p - 'a' + 'A');  // "%X" is in capitals
    }
    return end;
}
