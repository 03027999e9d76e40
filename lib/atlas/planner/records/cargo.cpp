// A ship's cargo as a purchase, and its value on the mean.
#include "planner/records/cargo.h"

#include "trade/trading.h"

Purchase cargo_of(const Ship& ship) {
    Purchase p;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        p.count[g] = ship.cargo[g];
        if (takes_hold_room(g)) p.tonnes += ship.cargo[g];
    }
    return p;
}

double mean_sale(const Purchase& cargo, const SaleValues& there) {
    double value = 0;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
        value += static_cast<double>(cargo.count[g]) * static_cast<double>(there.value[g]);
    return value / FLUCTUATIONS;
}
