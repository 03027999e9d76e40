// A trade run: where it starts, its stops, the fuel it buys, and the buying rule at each stop.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "galaxy/galaxy.h"
#include "market/market.h"
#include "planner/purchase.h"
#include "planner/travel_map.h"
#include "ship/ship.h"

inline constexpr std::uint16_t MOST_STOPS = 8;

// The runs the planner chooses among.
struct Shape {
    std::uint16_t stops = 3;  // trading stops after the start: 1 to 8 (2 to 8 for a loop)
    bool loop = false;        // the last stop is the start
    bool sneak = false;       // every hop a sneak; else every hop a jump
};

// Where a run starts: the galaxy, the system, the market the ship found there, and the ship.
struct Start {
    std::uint16_t galaxy_number = 1;
    std::uint16_t system = 7;
    Market market{};
    Ship ship{};
};

// The ship of a new game at `system` of `galaxy_number`, with this cash (tenths), free hold and
// fuel (tenths), and the market of fluctuation `fluctuation` there.
Start start_at(std::uint16_t galaxy_number, std::uint16_t system, std::int32_t cash,
               std::uint16_t hold, std::uint16_t fuel, std::uint8_t fluctuation);

struct Run {
    std::vector<Leg> legs;  // the legs to each stop after the start, in order
};

// The fuel a run buys, bought as late as it can be: before each jump, what the tank lacks for
// it, and nothing for a sneak. Fuel costs the same everywhere, so buying later never costs
// more, and the cash it keeps earns at the stops between.
struct FuelPlan {
    // For each leg, the tenths of a light year bought before each of its hops.
    std::vector<std::vector<std::uint16_t>> bought;
    std::vector<std::int32_t> leg_cost;  // tenths of a credit each leg's fuel costs
    std::int32_t total_cost = 0;
};
FuelPlan plan_fuel(const Run& run, std::uint16_t tank);

// The cash in hand and the free hold once the ship has sold what it carries at `market`.
struct Sold {
    std::int32_t cash;
    std::uint16_t hold;
};
Sold sell_all(const Ship& ship, const Market& market);

// The market once a cargo is sold to it: the game adds what it buys to its stock, which the
// ship may then buy again.
Market after_selling(const Market& found, const Purchase& sold);
Market after_selling(const Market& found, const Ship& ship);

// The buying rule at each stop of one run: what the stop may spend, carry and risk, and what
// the goods fetch at the next stop on the mean.
class RunRule {
  public:
    RunRule(const Galaxy& galaxy, const Start& start, const Run& run);

    std::uint16_t stops() const { return static_cast<std::uint16_t>(systems_.size() - 1); }
    // The system of stop k: 0 is the start; and its economy.
    std::uint16_t system(std::uint16_t k) const { return systems_[k]; }
    std::uint16_t economy(std::uint16_t k) const { return economies_[k]; }
    const FuelPlan& fuel() const { return fuel_; }
    // False when the cash at the start cannot pay the run's fuel.
    bool affordable() const { return affordable_; }
    std::uint16_t hold() const { return hold_; }

    // What the rule buys at stop k (before the last) with `cash` in hand and `market` there,
    // as it is once the ship has sold its cargo: the budget is the cash less the next leg's
    // fuel, and whatever the prices at the next stop, the cash there must still pay the fuel
    // of the legs after it.
    Purchase buy(std::uint16_t k, std::int32_t cash, const Market& market) const;
    // The limits of that purchase, the risk dropped where it cannot bind.
    BuyLimits limits(std::uint16_t k, std::int32_t cash, const Market& market) const;
    // What the goods fetch at stop k + 1, on the mean.
    const SaleValues& next_values(std::uint16_t k) const { return next_[k]; }
    // The cash kept in hand on leaving stop k with this purchase, once the next leg's fuel is
    // paid: what the sale at the next stop adds to.
    std::int32_t kept(std::uint16_t k, std::int32_t cash, const Purchase& p) const {
        return cash - fuel_.leg_cost[k] - p.cost;
    }

  private:
    std::vector<std::uint16_t> systems_;
    std::vector<std::uint16_t> economies_;
    std::vector<SaleValues> next_;          // at stop k: the goods at stop k + 1
    std::vector<std::int32_t> after_next_;  // at stop k: the fuel of the legs after the next
    FuelPlan fuel_;
    std::uint16_t hold_;
    bool affordable_;
};

// The 128 markets an arrival can find at a system of this economy: a fluctuation and that
// fluctuation plus 128 give the same market, since no good swings by the top bit.
inline constexpr int MARKET_CLASSES = 128;
const Market& market_of_class(std::uint16_t economy, int market_class);
// The 128 classes of sale values, for a known market.
std::int32_t sale_value(const Purchase& cargo, const Market& market);
