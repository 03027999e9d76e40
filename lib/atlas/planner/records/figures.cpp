// Reducing outcomes of cash to their figures.
#include "planner/records/figures.h"

#include <algorithm>
#include <cmath>

Figures one_outcome(std::int64_t cash) {
    return {static_cast<double>(cash), cash, cash, cash, cash};
}

void CashDistribution::add(std::int64_t cash, std::uint64_t weight) {
    entries_.emplace_back(cash, weight);
    // Merged again once the unmerged part is as large as the merged, and at least a page's
    // worth: amortised, each outcome is sorted a few times, and a check of a million plays
    // holds a few thousand sums instead of a million entries.
    if (entries_.size() - merged_ > std::max<std::size_t>(4096, merged_)) merge();
}

void CashDistribution::merge() {
    if (merged_ == entries_.size()) return;
    std::sort(entries_.begin(), entries_.end());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (kept > 0 && entries_[kept - 1].first == entries_[i].first) {
            entries_[kept - 1].second += entries_[i].second;
        } else {
            entries_[kept++] = entries_[i];
        }
    }
    entries_.resize(kept);
    merged_ = kept;
}

Figures CashDistribution::figures() {
    merge();
    Figures f;
    if (entries_.empty()) return f;
    std::uint64_t total = 0;
    double sum = 0;
    for (const auto& [cash, weight] : entries_) {
        total += weight;
        sum += static_cast<double>(cash) * static_cast<double>(weight);
    }
    f.mean = sum / static_cast<double>(total);
    f.lowest = entries_.front().first;
    f.highest = entries_.back().first;
    // The least cash whose outcomes and those below it make up at least the share, counted in
    // whole weights: 10 * below >= total is below / total >= 0.1 without rounding.
    std::uint64_t below = 0;
    bool p10 = false;
    for (const auto& [cash, weight] : entries_) {
        below += weight;
        if (!p10 && 10 * below >= total) {
            f.p10 = cash;
            p10 = true;
        }
        if (10 * below >= 9 * total) {
            f.p90 = cash;
            break;
        }
    }
    return f;
}

double CashDistribution::deviation() {
    merge();
    std::uint64_t total = 0;
    double sum = 0, squares = 0;
    for (const auto& [cash, weight] : entries_) {
        total += weight;
        sum += static_cast<double>(cash) * static_cast<double>(weight);
    }
    if (total < 2) return 0;
    const double mean = sum / static_cast<double>(total);
    for (const auto& [cash, weight] : entries_) {
        const double d = static_cast<double>(cash) - mean;
        squares += d * d * static_cast<double>(weight);
    }
    return std::sqrt(squares / static_cast<double>(total - 1));
}
