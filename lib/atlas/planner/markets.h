// The markets an arrival can find at a system: one for each fluctuation, alike in pairs.
#pragma once

#include <cstdint>

#include "market/commodities.h"
#include "market/market.h"
#include "market/market_generation.h"

// The bits of the fluctuation that move some good's price or stock.
constexpr int swing_bits() {
    int mask = 0;
    for (const Commodity& c : goods_table)
        mask |= c.swing_mask;
    return mask;
}

// A fluctuation and that fluctuation plus 128 give the same market, since no good swings by
// the top bit: an arrival finds one of 128 classes of market, each as likely.
inline constexpr int MARKET_CLASSES = 128;
static_assert((swing_bits() & ~(MARKET_CLASSES - 1)) == 0, "a good swings by the top bit");
static_assert(FLUCTUATIONS == 2 * MARKET_CLASSES);

constexpr int class_of(std::uint8_t fluctuation) {
    return fluctuation & (MARKET_CLASSES - 1);
}

// The market of a class at a system of this economy, from a table made once.
const Market& market_of_class(std::uint16_t economy, int market_class);
