// The local market of a system: stock and price of every commodity, generated from the
// system's economy and a fluctuation byte.
#pragma once

#include <cstdint>

#include "galaxy/star_system.h"
#include "shell/constants.h"

struct Market {
    std::uint16_t quantity[GOODS_COUNT];  // units on offer
    std::uint16_t price[GOODS_COUNT];     // tenths of a credit per unit
};

// The market of `system` for this fluctuation; reads only the system's economy.
Market generate_market(std::uint8_t fluctuation, const StarSystem& system);
