// A run's fuel, its selling, and the buying rule at each of its stops.
#include "planner/run.h"

#include <algorithm>
#include <array>

#include "market/commodities.h"
#include "market/market_generation.h"
#include "trade/trading.h"

// Cash, fuel and hold are the only ship fields set here; the cargo and the rest keep the defaults
// of Ship.
Start start_at(std::uint16_t galaxy_number, std::uint16_t system, std::int32_t cash,
               std::uint16_t hold, std::uint16_t fuel, std::uint8_t fluctuation) {
    Start s;
    s.galaxy_number = galaxy_number;
    s.system = system;
    s.market = generate_market(fluctuation, generate_galaxy(galaxy_number).systems[system]);
    s.ship.cash = cash;
    s.ship.fuel = fuel;
    s.ship.holdspace = hold;
    return s;
}

// The tank is a copy that runs on from leg to leg. With 70 in it and jumps of 50 then 40, the
// first buys 0 and leaves 20, and the second buys 20 and leaves 0.
FuelPlan plan_fuel(const Run& run, std::uint16_t tank) {
    FuelPlan plan;
    for (const Leg& leg : run.legs) {
        std::vector<std::uint16_t> bought;
        std::int32_t cost = 0;
        for (const Hop& hop : leg.hops) {
            std::uint16_t buy = 0;
            // A sneak neither buys nor burns fuel, so the tank passes to the next hop unchanged.
            if (!hop.sneak) {
                if (tank < hop.distance) buy = static_cast<std::uint16_t>(hop.distance - tank);
                tank = static_cast<std::uint16_t>(tank + buy - hop.distance);
            }
            // Zeros are stored too, so that entry i belongs to hop i of the leg.
            bought.push_back(buy);
            cost += buy * FUEL_PRICE;
        }
        plan.bought.push_back(std::move(bought));
        plan.leg_cost.push_back(cost);
        plan.total_cost += cost;
    }
    return plan;
}

Sold sell_all(const Ship& ship, const Market& market) {
    Sold sold{ship.cash, ship.holdspace};
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        sold.cash += ship.cargo[g] * static_cast<std::int32_t>(market.price[g]);
        // Only goods that take hold room give any back when sold; the others add cash alone.
        if (takes_hold_room(g)) sold.hold = static_cast<std::uint16_t>(sold.hold + ship.cargo[g]);
    }
    return sold;
}

// Prices stay as found and only the stock grows. It stops at 65535: 65530 and 10 more would
// otherwise wrap round to 4.
Market after_selling(const Market& found, const Purchase& sold) {
    Market m = found;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
        m.quantity[g] = static_cast<std::uint16_t>(std::min(65535, m.quantity[g] + sold.count[g]));
    return m;
}

Market after_selling(const Market& found, const Ship& ship) {
    Purchase aboard;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
        aboard.count[g] = ship.cargo[g];
    return after_selling(found, aboard);
}

// systems_ and economies_ have an entry for each stop, the start included, while next_ and
// after_next_ have one for each leg. A k given to limits, buy or next_values must therefore be
// below stops().
RunRule::RunRule(const Galaxy& galaxy, const Start& start, const Run& run)
    : fuel_(plan_fuel(run, start.ship.fuel)) {
    systems_.push_back(start.system);
    for (const Leg& leg : run.legs)
        systems_.push_back(leg.to);
    for (std::uint16_t system : systems_)
        economies_.push_back(galaxy.systems[system].economy);
    const std::size_t legs = run.legs.size();
    for (std::size_t k = 0; k < legs; ++k) {
        next_.push_back(mean_sale_values(galaxy.systems[systems_[k + 1]].economy));
        // Leg costs of 10, 20 and 30 give 50, 30 and 0 for the three stops that buy.
        std::int32_t later = 0;
        for (std::size_t j = k + 1; j < legs; ++j)
            later += fuel_.leg_cost[j];
        after_next_.push_back(later);
    }
    // The hold is worked out once, after the starting cargo is sold, and serves every stop, since
    // each sells all it carries before buying. The fuel of the whole run is held against this cash
    // alone, counting no later earnings.
    const Sold sold = sell_all(start.ship, start.market);
    hold_ = sold.hold;
    affordable_ = sold.cash >= fuel_.total_cost;
}

// With 1000 in hand, 100 for the next leg and 300 for those after it, the budget is 900 and the
// risk 600: losing all 600 still leaves the 300.
BuyLimits RunRule::limits(std::uint16_t k, std::int32_t cash, const Market& market) const {
    BuyLimits limits;
    limits.budget = cash - fuel_.leg_cost[k];
    limits.hold = hold_;
    // Only a loss beyond what the cash keeps could leave the fuel after the next leg unpaid;
    // when that fuel is nothing, spending within the budget is safe whatever the prices.
    if (after_next_[k] > 0) limits.risk = limits.budget - after_next_[k];
    return binding_limits(market, next_[k], limits);
}

Purchase RunRule::buy(std::uint16_t k, std::int32_t cash, const Market& market) const {
    const BuyLimits l = limits(k, cash, market);
    // A negative risk means the cash falls short of the later fuel even before a purchase, so
    // nothing is bought.
    if (l.budget <= 0 || l.risk < 0) return {};
    return choose_purchase(market, next_[k], l);
}

// The table is built on the first call and kept, so the reference stays valid. Neither index is
// checked: economy must be 0 to 7 and the class 0 to 127, so fluctuation 200 has to be passed as
// 72.
const Market& market_of_class(std::uint16_t economy, int market_class) {
    static const std::array<std::array<Market, MARKET_CLASSES>, 8> markets = [] {
        std::array<std::array<Market, MARKET_CLASSES>, 8> all{};
        for (std::uint16_t e = 0; e < 8; ++e) {
            // Only the economy is set, so the table matches real systems as long as
            // generate_market reads nothing else of them.
            StarSystem system{};
            system.economy = e;
            for (int c = 0; c < MARKET_CLASSES; ++c)
                all[e][c] = generate_market(static_cast<std::uint8_t>(c), system);
        }
        return all;
    }();
    return markets[economy][market_class];
}

// The result is in tenths of a credit and takes no account of what the cargo cost.
std::int32_t sale_value(const Purchase& cargo, const Market& market) {
    std::int32_t value = 0;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
        value += cargo.count[g] * static_cast<std::int32_t>(market.price[g]);
    return value;
}
