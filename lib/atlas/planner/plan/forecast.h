// The forecast of a run: the cash at each stop and at the end, on the mean and at the 10th
// and 90th percentiles, each arrival's fluctuation independent and uniform over 0..255.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "market/commodities.h"
#include "planner/records/figures.h"
#include "planner/rule/rule.h"
#include "planner/rule/rule_memo.h"
#include "planner/run/run.h"

// What the rule buys at one stop over all its arrivals.
struct BuyingOutlook {
    std::array<double, GOODS_COUNT> share{};  // of the arrivals, those that buy this good
    std::array<double, GOODS_COUNT> units{};  // the mean units bought, when bought
    Purchase likely;                          // the purchase made most often
    double likely_share = 0;
    double nothing_share = 0;  // the arrivals that buy nothing
};

struct StopOutlook {
    Figures cash;          // once the cargo is sold there: the start's cash at the start
    BuyingOutlook buying;  // what is bought there; nothing at the last stop
};

struct Forecast {
    std::vector<StopOutlook> stops;  // the start, then each stop
    bool exact = false;
    std::uint64_t samples = 0;  // 0 when exact
    double standard_error = 0;  // of the end's mean, in tenths; 0 when exact
    const Figures& end() const { return stops.back().cash; }
};

// Exact where the arrivals' fluctuations number 2^24 or fewer (three stops), from this many
// fresh samples beyond.
inline constexpr std::uint64_t FORECAST_SAMPLES = 8192;
inline constexpr std::uint16_t EXACT_STOPS = 3;
inline constexpr std::uint64_t FORECAST_SEED = 0x5EEDF0CA57ull;

struct ForecastOptions {
    bool exact = true;  // when the stops are few enough
    std::uint64_t samples = FORECAST_SAMPLES;
    std::uint64_t seed = FORECAST_SEED;
};

// The forecast of a planned run. An exact run's is its one outcome at every stop.
Forecast forecast_run(const PlannedRun& run, const ForecastOptions& options = {});

// The arrivals at the stops after the start, one fluctuation a stop.
using Arrivals = std::array<std::uint8_t, MOST_STOPS>;

// The mean cash at the end alone: exactly (`arrivals` empty), or over the given arrivals, the
// same for every run compared; the last arrival counts by its mean either way.
double mean_end_cash(const PlannedRun& run, const std::vector<Arrivals>& arrivals, RuleMemo& memo);
