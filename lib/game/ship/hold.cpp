// The hold command.
#include "ship/hold.h"

#include "io/amounts.h"
#include "io/output.h"
#include "market/commodities.h"

// Turns a requested total hold size into free room by taking off the tonnes aboard, and refuses a
// size smaller than the load.
std::uint16_t tonnage_carried(const Ship& ship) {
    std::uint16_t tonnage = 0;
    for (std::uint16_t i = 0; i < GOODS_COUNT; ++i) {
        if (takes_hold_room(i)) tonnage = static_cast<std::uint16_t>(tonnage + ship.cargo[i]);
    }
    return tonnage;
}

bool cmd_hold(Ship& ship, Output& out, const char* rest) {
    const std::uint16_t size = read_integer_amount(rest);
    const std::uint16_t tonnage = tonnage_carried(ship);
    if (tonnage > size) {
        out.write("\nHold too full");
        return false;
    }
    // With 12 t aboard, "hold 35" stores 23 and "hold 12" stores 0.
    ship.holdspace = static_cast<std::uint16_t>(size - tonnage);
    return true;
}
