// The price and stock ranges of a system's markets.
#include "rows/goods_ranges.h"

#include <algorithm>

#include "market/market_generation.h"

// Folds one system's markets into a range for each good: goods_ranges generates a market per
// fluctuation, and widen takes it into the running bounds and price sum.
void widen(GoodsRanges& ranges, const Market& market) {
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        GoodsRange& r = ranges[g];
        r.lowest_price = std::min(r.lowest_price, market.price[g]);
        r.highest_price = std::max(r.highest_price, market.price[g]);
        r.lowest_stock = std::min(r.lowest_stock, market.quantity[g]);
        r.highest_stock = std::max(r.highest_stock, market.quantity[g]);
        r.price_total += market.price[g];
    }
}

GoodsRanges goods_ranges(const StarSystem& system) {
    GoodsRanges ranges{};
    // An int counter, since a std::uint8_t would wrap before reaching 256.
    for (int f = 0; f < FLUCTUATIONS; ++f)
        widen(ranges, generate_market(static_cast<std::uint8_t>(f), system));
    return ranges;
}
