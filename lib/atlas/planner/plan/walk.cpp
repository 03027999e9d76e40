// The swing of a cargo, and a purchase put together with what stayed aboard.
#include "planner/plan/walk.h"

// The fluctuation bits that move the prices and stocks of this cargo's goods: the markets of
// two classes that agree on them buy it for the same.
int swing_of(const Purchase& cargo) {
    int mask = 0;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        if (cargo.count[g] != 0) mask |= goods_table[g].swing_mask;
    }
    return mask & (MARKET_CLASSES - 1);
}

// The cargo bought with what the game would not take before still aboard.
Purchase together(const Purchase& bought, const Purchase& left) {
    Purchase all = bought;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
        all.count[g] = static_cast<std::uint16_t>(all.count[g] + left.count[g]);
    all.tonnes += left.tonnes;
    return all;
}
