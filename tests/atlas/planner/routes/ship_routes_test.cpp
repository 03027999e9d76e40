// The routes for a ship: what a good earns in all for its cash and hold, and how far a
// destination beyond a tank really is.
#include "planner/routes/ship_routes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "market/commodities.h"
#include "market/market_generation.h"
#include "support/game_fixture.h"

namespace {

constexpr std::uint16_t FOOD = 0, LUXURIES = 5;

const ShipRoute* find_route(const std::vector<ShipRoute>& routes, std::uint16_t to,
                            std::uint16_t good) {
    for (const ShipRoute& r : routes) {
        if (r.to == to && r.good == good) return &r;
    }
    return nullptr;
}

class ShipRoutes : public ::testing::Test {
  protected:
    const Galaxy& galaxy = generate_galaxy(1);
    const TravelMap jumps{galaxy, false};
    const TravelMap sneaks{galaxy, true};
};

TEST_F(ShipRoutes, WhatANewGamesShipEarnsInAll) {
    // At Lave's market of a new game Food costs 3.6, 16 t on offer. At Zaonce (economy 1)
    // it fetches 4 * (19 + (f & 1) - 2) tenths, 7.0 on the mean. 100 credits and 20 t buy all
    // 16 t, which earn 16 * 3.4 = 54.4 less the 5.7 LY of fuel, 11.4: 43.0.
    // Luxuries cost 94.4 there: the cash buys one, which earns 100.8 to 102.0 (101.4 on the
    // mean) less 94.4, 7.0, and its fuel makes it a loss.
    ShipRouteOptions options;
    options.here = generate_market(0, galaxy.systems[7]);
    const std::vector<ShipRoute> routes = ship_routes(jumps, sneaks, 7, options);
    const int zaonce = system_index(galaxy, "ZAONCE");
    const ShipRoute* food = find_route(routes, static_cast<std::uint16_t>(zaonce), FOOD);
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(food->stock_low, 16);
    EXPECT_EQ(food->stock_high, 16);
    EXPECT_EQ(food->buy_low, 36);
    EXPECT_DOUBLE_EQ(food->units, 16);
    EXPECT_DOUBLE_EQ(food->total, 430);
    EXPECT_EQ(food->jumps, 1);
    EXPECT_EQ(food->fuel_distance, 57);
    const int reorte = system_index(galaxy, "REORTE");
    const ShipRoute* luxuries = find_route(routes, static_cast<std::uint16_t>(reorte), LUXURIES);
    ASSERT_NE(luxuries, nullptr);
    EXPECT_DOUBLE_EQ(luxuries->units, 1);
    EXPECT_LT(luxuries->total, 0);
    // With 60.0 credits and 2.0 LY in the tank, the 3.7 LY to buy (7.4 credits) leave 52.6:
    // 14 t of Food (50.4), which earn 14 * 3.4 = 47.6 less the 11.4 of fuel burnt, 36.2.
    ShipRouteOptions short_of_fuel = options;
    short_of_fuel.cash = 600;
    short_of_fuel.tank = 20;
    const std::vector<ShipRoute> short_routes = ship_routes(jumps, sneaks, 7, short_of_fuel);
    const ShipRoute* fewer = find_route(short_routes, static_cast<std::uint16_t>(zaonce), FOOD);
    ASSERT_NE(fewer, nullptr);
    EXPECT_DOUBLE_EQ(fewer->units, 14);
    EXPECT_DOUBLE_EQ(fewer->total, 362);
    // With no cash at all, nothing is bought and each route costs the fuel it burns; routes
    // of the same total, the best mean first.
    ShipRouteOptions no_cash = short_of_fuel;
    no_cash.cash = 0;
    const std::vector<ShipRoute> broke = ship_routes(jumps, sneaks, 7, no_cash);
    const ShipRoute* none = find_route(broke, static_cast<std::uint16_t>(zaonce), FOOD);
    ASSERT_NE(none, nullptr);
    EXPECT_DOUBLE_EQ(none->units, 0);
    EXPECT_DOUBLE_EQ(none->total, -114);
    EXPECT_TRUE(
        std::is_sorted(broke.begin(), broke.end(), [](const ShipRoute& a, const ShipRoute& b) {
            return a.total != b.total ? a.total > b.total : a.mean > b.mean;
        }));
    // With no hold free, nothing by the tonne is bought; goods by the kilogram or gram take
    // no room, and buy as many as with 20 t free.
    ShipRouteOptions no_hold = options;
    no_hold.hold = 0;
    int light = 0;
    for (const ShipRoute& r : ship_routes(jumps, sneaks, 7, no_hold)) {
        SCOPED_TRACE(r.good);
        if (takes_hold_room(r.good)) {
            EXPECT_DOUBLE_EQ(r.units, 0);
        } else {
            const ShipRoute* roomy = find_route(routes, r.to, r.good);
            ASSERT_NE(roomy, nullptr);
            EXPECT_DOUBLE_EQ(r.units, roomy->units);
            light += r.units > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(light, 0);
    // Riedquat, 7.0 LY off, is within the range of 7.0.
    const auto riedquat = static_cast<std::uint16_t>(system_index(galaxy, "RIEDQUAT"));
    EXPECT_TRUE(std::any_of(routes.begin(), routes.end(),
                            [&](const ShipRoute& r) { return r.to == riedquat; }));
    // Most total first.
    EXPECT_TRUE(
        std::is_sorted(routes.begin(), routes.end(),
                       [](const ShipRoute& a, const ShipRoute& b) { return a.total > b.total; }));
    // With every market Lave can show, Food's stock runs from 16 to 17 t.
    options.here.reset();
    const std::vector<ShipRoute> unknown = ship_routes(jumps, sneaks, 7, options);
    const ShipRoute* any = find_route(unknown, static_cast<std::uint16_t>(zaonce), FOOD);
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->stock_low, 16);
    EXPECT_EQ(any->stock_high, 17);
    EXPECT_EQ(any->buy_low, 36);
    EXPECT_EQ(any->buy_high, 40);
}

TEST_F(ShipRoutes, BeyondATankTheWayIsSeveralJumpsOrASneak) {
    ShipRouteOptions options;
    options.range = 1000;
    options.cash = 100000;
    const std::vector<ShipRoute> routes = ship_routes(jumps, sneaks, 7, options);
    int beyond = 0;
    for (const ShipRoute& r : routes) {
        SCOPED_TRACE(galaxy.systems[r.to].name);
        EXPECT_LE(r.distance, options.range);
        EXPECT_EQ(r.jumps > 0, r.sneaks == 0);  // one way or the other
        if (r.distance > TANK_SIZE) {
            ++beyond;
            EXPECT_TRUE(r.jumps > 1 || r.sneaks > 0);
        }
        if (r.jumps == 1) {
            EXPECT_FALSE(r.hidden);
            EXPECT_EQ(r.fuel_distance, r.distance);
        }
        if (r.sneaks > 0) {
            EXPECT_EQ(r.fuel_distance, 0);
        }
        EXPECT_EQ(r.hidden, !jumps.named_from(7, r.to));
    }
    EXPECT_GT(beyond, 0);
}

}  // namespace
