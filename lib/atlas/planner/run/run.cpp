// A run's fuel, its selling, and the buying rule at each of its stops.
#include "planner/run/run.h"

#include <array>
#include <utility>

#include "market/commodities.h"
#include "market/market_generation.h"
#include "planner/records/markets.h"
#include "trade/trading.h"

std::string shape_refusal(const Shape& shape) {
    const std::uint16_t least = shape.loop ? LEAST_LOOP_STOPS : LEAST_STOPS;
    if (shape.stops < least || shape.stops > MOST_STOPS)
        return std::string(shape.loop ? "a loop" : "a run") + " needs " + std::to_string(least) +
               " to " + std::to_string(MOST_STOPS) + " stops";
    if (shape.detours > MOST_DETOURS)
        return "a leg takes " + std::to_string(MOST_DETOURS) + " detours at most";
    return {};
}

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

FuelPlan plan_fuel(const std::vector<Leg>& legs, std::uint16_t tank) {
    FuelPlan plan;
    for (const Leg& leg : legs) {
        std::vector<std::uint16_t> bought;
        std::int64_t cost = 0;
        for (const Hop& hop : leg.hops) {
            const std::uint16_t buy = hop.sneak ? 0 : fuel_lacking(tank, hop.distance);
            if (!hop.sneak) tank = tank_after(tank, hop.distance);
            bought.push_back(buy);
            cost += fuel_cost(buy);
        }
        plan.bought.push_back(std::move(bought));
        plan.leg_cost.push_back(cost);
        plan.total_cost += cost;
    }
    return plan;
}

Sold sell_cargo(std::int64_t cash, std::uint16_t hold, const Purchase& cargo,
                const Market& market) {
    // The game's own sale, on a ship of this cash: the planner's cash never leaves the game's
    // range, since no cargo it buys could take a sale past the top.
    Ship ship{};
    ship.cash = static_cast<std::int32_t>(cash);
    ship.holdspace = hold;
    Sold sold;
    sold.market = market;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        ship.cargo[g] = cargo.count[g];
        if (cargo.count[g] != 0) sell_goods(ship, sold.market, g, cargo.count[g]);
    }
    sold.cash = ship.cash;
    sold.hold = ship.holdspace;
    sold.left = cargo_of(ship);
    return sold;
}

Sold sell_at_start(const Start& start) {
    return sell_cargo(start.ship.cash, start.ship.holdspace, cargo_of(start.ship), start.market);
}

RuleInput rule_input(const Sold& sold, const SaleValues& there, std::int64_t next_leg_fuel,
                     std::int64_t later_fuel) {
    RuleInput in;
    in.budget = sold.cash - next_leg_fuel;
    in.hold = sold.hold;
    // Only a loss beyond what the budget keeps could leave the fuel after the next leg unpaid;
    // when that fuel is nothing, spending within the budget is safe whatever the prices.
    if (later_fuel > 0) in.risk = in.budget - later_fuel;
    // The sale at the next stop adds to what the budget keeps, and stops at the cash's top.
    in.room = std::int64_t{CASH_MAX} - in.budget;
    in.there = there;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        in.price[g] = sold.market.price[g];
        // The cargo counter of what is still aboard takes no more than its top.
        in.most[g] = min_u16(sold.market.quantity[g],
                             static_cast<std::uint16_t>(COUNTER_MAX - sold.left.count[g]));
    }
    return in;
}

RunRule::RunRule(std::vector<SaleValues> next, const FuelPlan& fuel) : next_(std::move(next)) {
    const std::size_t legs = next_.size();
    for (std::size_t k = 0; k < legs; ++k) {
        leg_cost_.push_back(fuel.leg_cost[k]);
        std::int64_t later = 0;
        for (std::size_t j = k + 1; j < legs; ++j)
            later += fuel.leg_cost[j];
        later_cost_.push_back(later);
    }
}

Purchase taken_by(const Purchase& aboard, const Sold& sold) {
    Purchase taken;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
        taken.count[g] = static_cast<std::uint16_t>(aboard.count[g] - sold.left.count[g]);
    return taken;
}

PlannedRun plan_of_legs(const Galaxy& galaxy, const Start& start, const Shape& shape,
                        std::vector<Leg> legs) {
    PlannedRun run;
    run.galaxy = &galaxy;
    run.start = start;
    run.shape = shape;
    run.legs = std::move(legs);
    run.fuel = plan_fuel(run.legs, start.ship.fuel);
    std::vector<SaleValues> next;
    for (const Leg& leg : run.legs)
        next.push_back(mean_sale_values(galaxy.systems[leg.to].economy));
    run.rule = RunRule(std::move(next), run.fuel);
    const Sold sold = sell_at_start(start);
    run.sold = {taken_by(cargo_of(start.ship), sold)};  // the start's market is known
    run.found = !run.legs.empty() && (run.fuel.total_cost == 0 || sold.cash >= run.fuel.total_cost);
    return run;
}
