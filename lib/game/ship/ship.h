// The ship: its money, its fuel and its cargo.
#pragma once

#include <cstdint>

#include "market/commodities.h"

inline constexpr std::uint16_t TANK_SIZE = 70;  // tenths of a light year

struct Ship {
    std::int32_t cash;                 // tenths of a credit; may go negative
    std::uint16_t fuel;                // tenths of a light year
    std::uint16_t holdspace;           // free tonnes in the hold
    std::uint16_t cargo[GOODS_COUNT];  // per commodity, in its own unit
};
