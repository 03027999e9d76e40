// The forecast of a run: the cash at each stop and at the end, on the mean and at the 10th
// and 90th percentiles, each arrival's fluctuation independent and uniform over 0..255.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "market/commodities.h"
#include "planner/purchase.h"
#include "planner/run.h"

// A distribution of cash, in tenths of a credit.
struct Figures {
    double mean = 0;
    std::int32_t p10 = 0;  // the least cash that at least a tenth of the outcomes do not pass
    std::int32_t p90 = 0;  // the same for nine tenths
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
};

// Outcomes of cash with their weights, reduced to their figures.
class CashDistribution {
  public:
    void add(std::int32_t cash, std::uint64_t weight = 1) { entries_.emplace_back(cash, weight); }
    bool empty() const { return entries_.empty(); }
    Figures figures();
    // The standard deviation of one outcome.
    double deviation();

  private:
    void merge();
    std::vector<std::pair<std::int32_t, std::uint64_t>> entries_;
    bool merged_ = false;
};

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
inline constexpr std::uint64_t FORECAST_SAMPLES = 16384;
inline constexpr std::uint16_t EXACT_STOPS = 3;
inline constexpr std::uint64_t FORECAST_SEED = 0x5EEDF0CA57ull;

struct ForecastOptions {
    bool exact = true;  // when the stops are few enough
    std::uint64_t samples = FORECAST_SAMPLES;
    std::uint64_t seed = FORECAST_SEED;
};

Forecast forecast_run(const Galaxy& galaxy, const Start& start, const Run& run,
                      const ForecastOptions& options = {});

// The rule's purchases for the markets of a class, kept for every run that meets the same
// market, cargo to sell, next economy and limits: runs compared in a search share most stops.
class PurchaseMemo {
  public:
    const Purchase& buy(const RunRule& rule, std::uint16_t k, std::int32_t cash, int market_class,
                        const Purchase& sold);

  private:
    struct Key {
        std::array<std::uint16_t, GOODS_COUNT> sold;
        std::int64_t risk;
        std::int32_t budget;
        std::uint16_t hold;
        std::uint8_t here, next, market_class;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        std::size_t operator()(const Key& k) const;
    };
    std::unordered_map<Key, Purchase, Hash> made_;
};

// The mean cash at the end alone: exactly (`fluctuations` empty), or over the given arrivals,
// one byte for each stop after the start, the same for every run compared.
double mean_end_cash(const RunRule& rule, const Start& start,
                     const std::vector<std::array<std::uint8_t, MOST_STOPS>>& fluctuations,
                     PurchaseMemo& memo);
