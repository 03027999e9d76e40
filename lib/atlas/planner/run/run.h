// A trade run: where it starts, its stops and the way to each, the fuel it buys and the buying
// rule made for it. A run is planned once, as a PlannedRun, and everything that forecasts,
// checks, writes or draws it reads that one record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "galaxy/galaxy.h"
#include "market/market.h"
#include "planner/records/cargo.h"
#include "planner/records/markets.h"
#include "planner/rule/rule.h"
#include "planner/travel/travel_map.h"
#include "random/generators.h"
#include "shell/new_game.h"
#include "ship/ship.h"

// A run's trading stops after the start: at least one, at least two for a loop (whose last
// leg comes back), at most eight; three unless asked.
inline constexpr std::uint16_t LEAST_STOPS = 1;
inline constexpr std::uint16_t LEAST_LOOP_STOPS = 2;
inline constexpr std::uint16_t MOST_STOPS = 8;
inline constexpr std::uint16_t DEFAULT_STOPS = 3;
// An exact run's legs may each take up to this many hops more than their fewest.
inline constexpr std::uint16_t MOST_DETOURS = 40;
// Unless asked, as many as keep the search of a run of this many stops within about a second
// (see the manual): every stop more multiplies the runs a detour opens.
inline constexpr std::uint16_t DEFAULT_DETOURS[MOST_STOPS + 1] = {0, 40, 40, 20, 8, 4, 2, 1, 0};

// The runs the planner chooses among.
struct Shape {
    std::uint16_t stops = DEFAULT_STOPS;  // trading stops after the start
    bool loop = false;                    // the last stop is the start
    bool sneak = false;                   // every hop a sneak; else every hop a jump
    std::uint16_t detours = 0;            // an exact run's hops beyond a leg's fewest
};

// Why the planner plans no run of this shape, in a player's words ("a loop needs 2 to 8
// stops"); empty when it plans one. The atlas and the browser's planner refuse by it.
std::string shape_refusal(const Shape& shape);

// Where a run starts, as the game stands there: the galaxy, the system, the market the ship
// found there (with what it has bought and sold since), the ship, and the generators that
// draw every later arrival's market.
struct Start {
    std::uint16_t galaxy_number = NEW_GAME_GALAXY;
    std::uint16_t system = NEW_GAME_SYSTEM;
    Market market{};
    Ship ship{};
    Generators generators{};
};

// The ship of a new game at `system` of `galaxy_number`, with this cash (tenths), free hold and
// fuel (tenths), and the market of fluctuation `fluctuation` there.
Start start_at(std::uint16_t galaxy_number, std::uint16_t system, std::int32_t cash,
               std::uint16_t hold, std::uint16_t fuel, std::uint8_t fluctuation);

// The fuel a run buys, bought as late as it can be: before each jump, what the tank lacks for
// it, and nothing for a sneak. Fuel costs the same everywhere, so buying later never costs
// more, and the cash it keeps earns at the stops between.
struct FuelPlan {
    std::vector<std::vector<std::uint16_t>> bought;  // each leg: tenths of a LY before each hop
    std::vector<std::int64_t> leg_cost;              // tenths of a credit each leg's fuel costs
    std::int64_t total_cost = 0;
};
FuelPlan plan_fuel(const std::vector<Leg>& legs, std::uint16_t tank);

// A cargo sold at a market as the game sells it, good by good in the market's order, each sale
// cut short where the market's stock counter or the cash would pass its top.
struct Sold {
    std::int64_t cash = 0;   // tenths, once sold
    std::uint16_t hold = 0;  // free tonnes, once sold
    Purchase left;           // what the game would not take, still aboard
    Market market{};         // with what it took in its stock, which the ship may buy again
};
Sold sell_cargo(std::int64_t cash, std::uint16_t hold, const Purchase& cargo, const Market& market);
// The start's cargo sold at the start's market.
Sold sell_at_start(const Start& start);
// What a sale of `aboard` took: all of it but what it left.
Purchase taken_by(const Purchase& aboard, const Sold& sold);

// The rule's question at a dock: the ship there once sold, the goods' values at the next stop,
// the fuel of the next leg and of the legs after it (tenths of a credit).
RuleInput rule_input(const Sold& sold, const SaleValues& there, std::int64_t next_leg_fuel,
                     std::int64_t later_fuel);

// The buying rule at each stop of one run: what the goods fetch at the next stop, and the
// fuel that stop must pay and keep.
class RunRule {
  public:
    RunRule() = default;
    // `next[k]` is what the goods fetch at stop k + 1: mean values, or a known market's.
    RunRule(std::vector<SaleValues> next, const FuelPlan& fuel);

    std::uint16_t stops() const { return static_cast<std::uint16_t>(next_.size()); }
    const SaleValues& next_values(std::uint16_t k) const { return next_[k]; }
    // The question at stop k, before the last, for the ship there once sold.
    RuleInput input(std::uint16_t k, const Sold& sold) const {
        return rule_input(sold, next_[k], leg_cost_[k], later_cost_[k]);
    }
    // The cash kept in hand on leaving stop k with this purchase, once the next leg's fuel is
    // paid: what the sale at the next stop adds to.
    std::int64_t kept(std::uint16_t k, std::int64_t cash, const Purchase& p) const {
        return cash - leg_cost_[k] - p.cost;
    }

  private:
    std::vector<SaleValues> next_;
    std::vector<std::int64_t> leg_cost_;
    std::vector<std::int64_t> later_cost_;  // the fuel of the legs after the next
};

// What a search found, for the run's report.
struct SearchSummary {
    std::uint64_t finalists = 0;  // runs compared by the rule
    bool every_run = false;       // they were all the runs of the shape (one stop)
    bool compared_exactly = false;
};

// One planned run, made from one galaxy.
struct PlannedRun {
    const Galaxy* galaxy = nullptr;
    Start start;
    Shape shape;
    bool found = false;     // false: nothing in reach, or no run whose fuel the cash can pay
    std::vector<Leg> legs;  // the way to each stop after the start
    FuelPlan fuel;
    RunRule rule;

    // An exact run, whose every market is known: the arrival each stop is reached on (0 at the
    // start), every arrival's fluctuation, and at each stop the cash once sold, what the sale
    // takes (less than what is aboard where the cash's top cuts it short) and (but the last)
    // the purchase. Otherwise how the search went.
    bool exact = false;
    std::vector<std::uint16_t> arrival;
    std::vector<std::uint8_t> fluctuations;
    std::vector<std::int64_t> cash;
    std::vector<Purchase> sold;
    std::vector<Purchase> purchases;
    SearchSummary search;

    std::uint16_t stops() const { return static_cast<std::uint16_t>(legs.size()); }
    // The system of stop k: 0 is the start.
    std::uint16_t system(std::uint16_t k) const { return k == 0 ? start.system : legs[k - 1].to; }
    std::uint16_t economy(std::uint16_t k) const { return galaxy->systems[system(k)].economy; }
    std::int64_t end_cash() const { return cash.back(); }
};

// A run of these legs from `start`, its fuel and its rule at the next stops' mean prices;
// not found when the start's cash cannot pay its fuel.
PlannedRun plan_of_legs(const Galaxy& galaxy, const Start& start, const Shape& shape,
                        std::vector<Leg> legs);
