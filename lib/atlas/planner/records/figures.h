// The figures of a distribution of cash: its mean, its percentiles and its ends.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// A distribution of cash, in tenths of a credit.
struct Figures {
    double mean = 0;
    std::int64_t p10 = 0;  // the least cash that at least a tenth of the outcomes do not pass
    std::int64_t p90 = 0;  // the same for nine tenths
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
};

// The figures of a single outcome.
Figures one_outcome(std::int64_t cash);

// Outcomes of cash with their weights, reduced to their figures. Outcomes of the same cash are
// merged as they come, so that the memory it takes grows with the different sums of cash,
// not with the outcomes.
class CashDistribution {
  public:
    void add(std::int64_t cash, std::uint64_t weight = 1);
    bool empty() const { return entries_.empty(); }
    // The entries it holds, merged or not: what its memory grows with.
    std::size_t held() const { return entries_.size(); }
    Figures figures();
    // The standard deviation of one outcome.
    double deviation();

  private:
    void merge();
    std::vector<std::pair<std::int64_t, std::uint64_t>> entries_;
    std::size_t merged_ = 0;  // entries_ up to here are sorted and merged
};
