// What the market rule can give for each good at one system: the lowest and highest price and
// stock over the markets an arrival may find there.
#pragma once

#include <array>
#include <cstdint>

#include "galaxy/star_system.h"
#include "market/commodities.h"
#include "market/market.h"

struct GoodsRange {
    std::uint16_t lowest_price = UINT16_MAX;  // tenths of a credit a unit
    std::uint16_t highest_price = 0;
    std::uint16_t lowest_stock = UINT16_MAX;  // units on offer
    std::uint16_t highest_stock = 0;
    std::uint32_t price_total = 0;  // over the markets counted: the mean is this / their number
};

using GoodsRanges = std::array<GoodsRange, GOODS_COUNT>;

// The ranges widened to take in one market more. A range that has taken none is empty: its
// lowest above its highest.
void widen(GoodsRanges& ranges, const Market& market);

// Over all 256 fluctuations of the system's market.
GoodsRanges goods_ranges(const StarSystem& system);
