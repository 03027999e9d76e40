// The search's score of a run: its mean cash at the end, exactly or over sampled arrivals.
#include "planner/plan/forecast.h"
#include "planner/plan/walk.h"

double mean_end_cash(const PlannedRun& run, const std::vector<Arrivals>& arrivals, RuleMemo& memo) {
    const std::uint16_t n = run.stops();
    Walk walk(run, memo);
    const Load first = walk.leave_start();
    // The last arrival counts by its mean: the same mean, and no spread from it.
    const SaleValues& last = mean_sale_values(run.economy(n));
    auto end_of = [&](const Load& load) { return load.kept + mean_sale(load.cargo, last); };
    if (n == 1) return end_of(first);
    double sum = 0;
    std::uint64_t count = 0;
    auto follow = [&](auto&& self, const Load& load, std::uint16_t k, const Arrivals* bytes,
                      std::uint64_t weight) -> void {
        if (k == n) {
            sum += static_cast<double>(weight) * end_of(load);
            count += weight;
            return;
        }
        auto step = [&](int c, std::uint64_t w) {
            self(self, walk.leave(k, walk.arrive(k, load, c), 1), static_cast<std::uint16_t>(k + 1),
                 bytes, w);
        };
        if (bytes == nullptr) {
            for (int c = 0; c < MARKET_CLASSES; ++c)
                step(c, weight);
        } else {
            step(class_of((*bytes)[k - 1]), weight);
        }
    };
    if (arrivals.empty()) {
        follow(follow, first, 1, nullptr, 1);
    } else {
        for (const Arrivals& a : arrivals)
            follow(follow, first, 1, &a, 1);
    }
    return sum / static_cast<double>(count);
}
