// One generated star system, as a galaxy's table holds it.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t SYSTEM_COUNT = 256;    // star systems in a galaxy
inline constexpr int SYSTEM_NAME_LEN = 12;            // 2..8 capital letters and the terminator
inline constexpr std::uint16_t ECONOMY_COUNT = 8;     // economies, 0 (rich industrial) to 7
inline constexpr std::uint16_t GOVERNMENT_COUNT = 8;  // governments, 0 (anarchy) to 7

// The four-byte seed of a system's description; the description generator runs on a copy.
struct DescSeed {
    std::uint8_t r0, r1, r2, r3;
};

struct StarSystem {
    std::uint16_t x;
    std::uint16_t y;
    std::uint16_t economy;     // 0..7
    std::uint16_t government;  // 0..7
    std::uint16_t tech_level;  // 0..14; reports show it one higher
    std::uint16_t population;  // eighths of a billion
    std::uint16_t turnover;
    std::uint16_t radius;
    DescSeed desc_seed;
    char name[SYSTEM_NAME_LEN];
};
