// A ship's cargo as a purchase, and its value on the mean.
#include "planner/records/cargo.h"

#include <algorithm>
#include <iterator>

#include "ship/hold.h"

Purchase cargo_of(const Ship& ship) {
    Purchase p;
    std::copy(std::begin(ship.cargo), std::end(ship.cargo), p.count.begin());
    p.tonnes = tonnes_of(ship.cargo);
    return p;
}

double mean_sale(const Purchase& cargo, const SaleValues& there) {
    double value = 0;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
        value += static_cast<double>(cargo.count[g]) * static_cast<double>(there.value[g]);
    return value / FLUCTUATIONS;
}
