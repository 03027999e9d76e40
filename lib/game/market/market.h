// The record of a local market: stock and price of every commodity.
#pragma once

#include <cstdint>

#include "market/commodities.h"

struct Market {
    std::uint16_t quantity[GOODS_COUNT];  // units on offer
    std::uint16_t price[GOODS_COUNT];     // tenths of a credit per unit
};
