// The two small numeric helpers that distances and trading share.
#pragma once

#include <cmath>
#include <cstdint>

// floor(v + 0.5): halves go up.
inline std::int16_t round_to_int(double v) {
    return static_cast<std::int16_t>(std::floor(v + 0.5));
}

// The smaller of two counts, compared unsigned.
constexpr std::uint16_t min_u16(std::uint16_t a, std::uint16_t b) {
    return a < b ? a : b;
}
