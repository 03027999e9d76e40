// The routes for a ship: margins from the market rule, totals from the buying limits.
#include "planner/routes/ship_routes.h"

#include <algorithm>
#include <array>

#include "galaxy/distance.h"
#include "market/commodities.h"
#include "market/market_generation.h"
#include "rows/goods_ranges.h"
#include "trade/trading.h"

std::vector<ShipRoute> ship_routes(const TravelMap& jumps, const TravelMap& sneaks,
                                   std::uint16_t home, const ShipRouteOptions& options) {
    const Galaxy& galaxy = jumps.galaxy();
    const StarSystem& here = galaxy.systems[home];
    // The markets the ship may find here: the known one, or all of them.
    std::vector<Market> markets;
    if (options.here) {
        markets.push_back(*options.here);
    } else {
        for (int f = 0; f < FLUCTUATIONS; ++f)
            markets.push_back(generate_market(static_cast<std::uint8_t>(f), here));
    }
    GoodsRanges home_ranges{};
    for (const Market& m : markets)
        widen(home_ranges, m);
    const auto count = static_cast<std::int64_t>(markets.size());

    std::vector<ShipRoute> routes;
    for (std::uint16_t to = 0; to < SYSTEM_COUNT; ++to) {
        const std::uint16_t distance = system_distance(here, galaxy.systems[to]);
        if (to == home || distance > options.range) continue;
        ShipRoute base;
        base.to = to;
        base.distance = distance;
        base.hidden = !jumps.named_from(home, to);
        if (jumps.reaches(home, to)) {
            base.jumps = jumps.hop_count(home, to);
            base.fuel_distance = jumps.jump_distance(home, to);
        } else if (sneaks.reaches(home, to)) {
            base.sneaks = sneaks.hop_count(home, to);
        } else {
            continue;  // no name of it is found from anywhere on the way: never so far
        }
        const std::int64_t burnt = fuel_cost(base.fuel_distance);
        const std::int64_t to_buy = fuel_cost(fuel_lacking(options.tank, base.fuel_distance));
        const GoodsRanges there = goods_ranges(galaxy.systems[to]);
        for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
            if (home_ranges[g].highest_stock == 0) continue;  // never on offer here
            ShipRoute r = base;
            r.good = g;
            r.buy_low = home_ranges[g].lowest_price;
            r.buy_high = home_ranges[g].highest_price;
            r.sell_low = there[g].lowest_price;
            r.sell_high = there[g].highest_price;
            r.stock_low = home_ranges[g].lowest_stock;
            r.stock_high = home_ranges[g].highest_stock;
            r.worst = r.sell_low - r.buy_high;
            r.best = r.sell_high - r.buy_low;
            // The mean there less the mean here, both over all their markets, toward zero.
            r.mean = static_cast<std::int32_t>(
                (static_cast<std::int64_t>(there[g].price_total) * count -
                 static_cast<std::int64_t>(home_ranges[g].price_total) * FLUCTUATIONS) /
                (count * FLUCTUATIONS));
            if (r.mean <= 0) continue;  // earns less than a tenth on the mean
            // The units each market here allows, and what they earn at the mean price there.
            double units = 0, earned = 0;
            const double sell_mean = there[g].price_total / static_cast<double>(FLUCTUATIONS);
            for (const Market& m : markets) {
                std::int64_t n = m.quantity[g];
                if (takes_hold_room(g)) n = std::min<std::int64_t>(n, options.hold);
                const std::int64_t budget = options.cash - to_buy;
                n = std::min<std::int64_t>(n, budget > 0 ? budget / m.price[g] : 0);
                units += static_cast<double>(n);
                earned += static_cast<double>(n) * (sell_mean - m.price[g]);
            }
            r.units = units / static_cast<double>(count);
            r.total = earned / static_cast<double>(count) - static_cast<double>(burnt);
            routes.push_back(r);
        }
    }
    std::stable_sort(routes.begin(), routes.end(), [](const ShipRoute& a, const ShipRoute& b) {
        if (a.total != b.total) return a.total > b.total;
        return a.mean > b.mean;
    });
    return routes;
}
