// The hold command.
#include "market/hold.h"

#include "core/game_state.h"
#include "io/amounts.h"
#include "io/output.h"
#include "market/commodities.h"

// Adds up the goods that take hold room and, for the command, stores what the requested size
// leaves over, or refuses a size below the load and changes nothing.
std::uint16_t tonnage_carried(const GameState& state) {
    std::uint16_t tonnage = 0;
    for (std::uint16_t i = 0; i < GOODS_COUNT; ++i) {
        if (takes_hold_room(i)) tonnage = static_cast<std::uint16_t>(tonnage + state.cargo[i]);
    }
    return tonnage;
}

bool cmd_hold(GameState& state, Output& out, char* rest) {
    const std::uint16_t size = read_integer_amount(rest);
    const std::uint16_t tonnage = tonnage_carried(state);
    if (tonnage > size) {
        out.write("\nHold too full");
        return false;
    }
    // This is the free room, not the full size: 20 with 5 t aboard stores 15.
    state.holdspace = static_cast<std::uint16_t>(size - tonnage);
    return true;
}
