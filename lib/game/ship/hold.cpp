// The hold command.
#include "ship/hold.h"

#include "io/amounts.h"
#include "io/output.h"
#include "market/commodities.h"

namespace {

// One body for both array types of tonnes_of. The 32-bit sum cannot overflow, since 17 counts of
// 65535 come to 1114095.
template <typename Counts>
std::uint32_t tonnes_in(const Counts& counts) {
    std::uint32_t tonnes = 0;
    for (std::uint16_t i = 0; i < GOODS_COUNT; ++i) {
        if (takes_hold_room(i)) tonnes += counts[i];
    }
    return tonnes;
}

}  // namespace

std::uint32_t tonnes_of(const std::uint16_t (&counts)[GOODS_COUNT]) {
    return tonnes_in(counts);
}

std::uint32_t tonnes_of(const std::array<std::uint16_t, GOODS_COUNT>& counts) {
    return tonnes_in(counts);
}

std::uint16_t tonnage_carried(const Ship& ship) {
    // For example, 40000 t and 30000 t of two goods count as 4464.
    return static_cast<std::uint16_t>(tonnes_of(ship.cargo));  // the sum wraps as the counter
}

bool cmd_hold(Ship& ship, Output& out, const char* rest) {
    const std::uint16_t size = read_integer_amount(rest);
    const std::uint16_t tonnage = tonnage_carried(ship);
    // Tested before the subtraction, which would otherwise wrap; a hold exactly filled is
    // accepted.
    if (tonnage > size) {
        out.write("\nHold too full");
        return false;
    }
    // Free room is stored, not the size: "hold 20" with 5 t aboard leaves 15.
    ship.holdspace = static_cast<std::uint16_t>(size - tonnage);
    return true;
}
