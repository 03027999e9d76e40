// One generated star system, as the galaxy table holds it.
#pragma once

#include <cstdint>

#include "core/desc_seed.h"

inline constexpr int SYSTEM_NAME_LEN = 12;  // 2..8 capital letters and the terminator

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
