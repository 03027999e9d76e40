// The markets an arrival can find at a system, and what each good fetches there as the buying
// rule counts it: tables made once for each economy.
#pragma once

#include <array>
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

// What each good fetches at the next stop, as the rule counts it.
struct SaleValues {
    // 256 times the price there: the sum over the 256 markets an unknown arrival may find, or
    // 256 times the one price of a market known in advance; in 1/256 of a tenth a unit.
    std::array<std::int32_t, GOODS_COUNT> value{};
    std::array<std::uint16_t, GOODS_COUNT> lowest{};   // tenths: what a worst sale fetches
    std::array<std::uint16_t, GOODS_COUNT> highest{};  // tenths: what a best sale fetches
    // Units the market there takes without a cut: its stock counter's top less its most stock.
    std::array<std::uint16_t, GOODS_COUNT> takes{};
    bool operator==(const SaleValues&) const = default;
};

// An unknown arrival at a system of this economy: the mean over its 256 markets.
const SaleValues& mean_sale_values(std::uint16_t economy);
// A market seen, or known in advance.
SaleValues known_sale_values(const Market& market);
