// The samples a forecast of many stops is made from: blocks in which every stop goes through
// each of its markets once, and a seed of their own for each run.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "planner/records/markets.h"
#include "planner/run/run.h"

// The markets each stop's arrival finds in the samples, a block of 128 samples at a time: in
// each block every stop goes through its 128 classes of market once each, in an order of its
// own drawn afresh (a Latin square of the stops), so that no class is over- or under-drawn at
// any stop. Drawn from a std::mt19937_64 by a shuffle written out here, so that every build
// draws the same.
class Strata {
  public:
    Strata(std::uint64_t seed, std::uint16_t stops) : engine_(seed), order_(stops) {}

    void next_block() {
        for (std::array<std::uint8_t, MARKET_CLASSES>& order : order_) {
            for (int c = 0; c < MARKET_CLASSES; ++c)
                order[c] = static_cast<std::uint8_t>(c);
            for (int i = MARKET_CLASSES - 1; i > 0; --i) {
                const auto j = static_cast<int>(engine_() % static_cast<std::uint64_t>(i + 1));
                std::swap(order[i], order[j]);
            }
        }
    }
    // The class of market sample i of the block finds at stop k (from 1).
    int class_at(std::uint16_t k, int i) const { return order_[k - 1][i]; }

  private:
    std::mt19937_64 engine_;
    std::vector<std::array<std::uint8_t, MARKET_CLASSES>> order_;
};

// The seed of a run's samples: the seed asked for, mixed with the run's galaxy and stops, so
// that the same run always gets the same forecast and two runs are sampled apart. With one
// seed for every run, the same draws moved every forecast the same way: the prices of all
// systems swing with the same bits of the fluctuation.
std::uint64_t sample_seed(const PlannedRun& run, std::uint64_t seed);
