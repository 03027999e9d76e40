// Market generation: stock and price bytes from economy and fluctuation.
#include "market/market_generation.h"

#include "market/commodities.h"

Market generate_market(std::uint8_t fluctuation, const StarSystem& system) {
    Market market{};
    for (std::uint16_t i = 0; i < GOODS_COUNT; ++i) {
        const Commodity& row = goods_table[i];
        const int p = system.economy * row.economy_slope;
        const int c = fluctuation & row.swing_mask;
        // Only the low byte of each sum counts: two's-complement low byte, so -7 is 249.
        auto q = static_cast<std::uint8_t>(row.stock_base + c - p);
        if (q & 0x80) q = 0;
        market.quantity[i] = q & 0x3F;
        market.price[i] =
            static_cast<std::uint16_t>(4 * static_cast<std::uint8_t>(row.price_base + c + p));
    }
    market.quantity[ALIEN_ITEMS] = 0;
    return market;
}
