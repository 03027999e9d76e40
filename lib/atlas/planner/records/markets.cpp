// The tables of markets and sale values, made once for each economy.
#include "planner/records/markets.h"

#include "galaxy/star_system.h"
#include "rows/goods_ranges.h"
#include "trade/trading.h"

namespace {

// A system of this economy: what its market depends on.
StarSystem of_economy(std::uint16_t economy) {
    StarSystem system{};
    system.economy = economy;
    return system;
}

}  // namespace

// The table is filled on the first call and lives until the program ends, so the reference stays
// valid. Neither index is checked: economy must be below ECONOMY_COUNT and market_class within 0
// to 127, as class_of returns.
const Market& market_of_class(std::uint16_t economy, int market_class) {
    static const auto markets = [] {
        std::array<std::array<Market, MARKET_CLASSES>, ECONOMY_COUNT> all{};
        for (std::uint16_t e = 0; e < ECONOMY_COUNT; ++e) {
            // The class number serves as the fluctuation: 200 would repeat class 72.
            for (int c = 0; c < MARKET_CLASSES; ++c)
                all[e][c] = generate_market(static_cast<std::uint8_t>(c), of_economy(e));
        }
        return all;
    }();
    return markets[economy][market_class];
}

const SaleValues& mean_sale_values(std::uint16_t economy) {
    static const std::array<SaleValues, ECONOMY_COUNT> table = [] {
        std::array<SaleValues, ECONOMY_COUNT> all{};
        for (std::uint16_t e = 0; e < ECONOMY_COUNT; ++e) {
            const GoodsRanges ranges = goods_ranges(of_economy(e));
            for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
                // The total stays undivided to keep the fraction: 128 markets at 40 and 128 at 44
                // give 10752, a mean of 42.
                all[e].value[g] = static_cast<std::int32_t>(ranges[g].price_total);
                all[e].lowest[g] = ranges[g].lowest_price;
                all[e].highest[g] = ranges[g].highest_price;
                // The fullest market leaves the least room, so this many units fit whatever the
                // arrival finds.
                all[e].takes[g] = static_cast<std::uint16_t>(COUNTER_MAX - ranges[g].highest_stock);
            }
        }
        return all;
    }();
    return table[economy];
}

SaleValues known_sale_values(const Market& market) {
    SaleValues values;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        // Scaled to match the totals of mean_sale_values: a price of 42 becomes 10752.
        values.value[g] = std::int32_t{FLUCTUATIONS} * market.price[g];
        values.lowest[g] = market.price[g];
        values.highest[g] = market.price[g];
        values.takes[g] = static_cast<std::uint16_t>(COUNTER_MAX - market.quantity[g]);
    }
    return values;
}
