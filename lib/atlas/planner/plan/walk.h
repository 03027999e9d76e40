// A run's stops as its forecast walks them: a load of cargo arriving at a market, sold there,
// and what leaves once the rule has bought.
#pragma once

#include <bit>
#include <cstdint>

#include "planner/records/cargo.h"
#include "planner/records/markets.h"
#include "planner/rule/rule_memo.h"
#include "planner/run/run.h"
#include "trade/trading.h"

// A cargo on its way: the cash kept in hand, the hold left free, the goods aboard, and how
// many of the outcomes so far lead to it.
struct Load {
    std::int64_t kept;
    std::uint16_t hold;
    Purchase cargo;
    std::uint64_t weight;
};

// The fluctuation bits that move the prices and stocks of this cargo's goods: the markets of
// two classes that agree on them buy it for the same.
int swing_of(const Purchase& cargo);

// The cargo bought with what the game would not take before still aboard.
Purchase together(const Purchase& bought, const Purchase& left);

// Every arrival's class of market at the last stop that could sell this load for another
// sum: the classes that differ in the cargo's swing bits, each for the classes alike.
template <typename Each>
void each_last_sale(const Load& load, Each&& each) {
    const int mask = swing_of(load.cargo);
    const std::uint64_t alike = std::uint64_t{1}
                                << (7 - std::popcount(static_cast<unsigned>(mask)));
    for (int c = mask;; c = (c - 1) & mask) {
        each(c, load.weight * alike);
        if (c == 0) break;
    }
}

// A run's stops as the forecast walks them: the sale at each arrival, the rule's purchase
// after it, and the load that leaves.
class Walk {
  public:
    Walk(const PlannedRun& run, RuleMemo& memo) : run_(run), memo_(memo) {}

    // The ship leaving the start, where the market is known.
    Load leave_start(Purchase* bought = nullptr) {
        const Sold sold = sell_at_start(run_.start);
        start_cash_ = sold.cash;
        return leave(0, sold, 1, bought);
    }
    std::int64_t start_cash() const { return start_cash_; }

    // The load arriving at stop k on a market of class c, sold there.
    Sold arrive(std::uint16_t k, const Load& load, int c) const {
        return sell_cargo(load.kept, load.hold, load.cargo, market_of_class(run_.economy(k), c));
    }

    // What leaves stop k once sold so: the rule's purchase and what stayed aboard.
    Load leave(std::uint16_t k, const Sold& sold, std::uint64_t weight,
               Purchase* bought = nullptr) {
        const Purchase& p = memo_.choose(run_.rule.input(k, sold));
        if (bought != nullptr) *bought = p;
        return {run_.rule.kept(k, sold.cash, p), static_cast<std::uint16_t>(sold.hold - p.tonnes),
                together(p, sold.left), weight};
    }

    // The mean cash once a load is sold at the last stop over every class of its market: on
    // the mean prices there, when no sale could be cut short; else class by class.
    double mean_at_last(std::uint16_t k, const Load& load) const {
        const SaleValues& there = mean_sale_values(run_.economy(k));
        std::int64_t most = load.kept;
        bool whole = true;
        for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
            most += std::int64_t{load.cargo.count[g]} * there.highest[g];
            whole = whole && load.cargo.count[g] <= there.takes[g];
        }
        if (whole && most <= CASH_MAX)
            return static_cast<double>(load.kept) + mean_sale(load.cargo, there);
        double mean = 0;
        each_last_sale(load, [&](int c, std::uint64_t weight) {
            mean += static_cast<double>(arrive(k, load, c).cash) * static_cast<double>(weight);
        });
        return mean / MARKET_CLASSES;
    }

  private:
    const PlannedRun& run_;
    RuleMemo& memo_;
    std::int64_t start_cash_ = 0;
};
