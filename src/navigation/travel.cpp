// jump, sneak, galhyp and the arrival they share.
#include "navigation/travel.h"

#include "core/game_state.h"
#include "describe/system_report.h"
#include "galaxy/distance.h"
#include "galaxy/galaxy.h"
#include "io/output.h"
#include "market/market_generation.h"
#include "random/game_random.h"

// Moves the ship by changing the current system and replacing its market together, so the two
// match after an arrival. A jump checks destination and range, pays the fuel, arrives and then
// reports; sneaking wraps that same jump in borrowed fuel. Changing galaxy rebuilds the systems
// without arriving.
void arrive_at(GameState& state, std::uint16_t i) {
    state.current_system = i;
    state.current_market = generate_market(draw_byte(state), state.systems[i]);
}

bool cmd_jump(GameState& state, Output& out, char* rest) {
    const std::uint16_t dest = find_system(state, rest);
    if (dest == state.current_system) {
        out.write("\nBad jump");
        return false;
    }
    const std::uint16_t d =
        system_distance(state.systems[state.current_system], state.systems[dest]);
    // Also keeps the subtraction below from wrapping; a distance equal to the fuel is allowed and
    // empties the tank.
    if (d > state.fuel) {
        out.write("\nJump to far");
        return false;
    }
    state.fuel = static_cast<std::uint16_t>(state.fuel - d);
    arrive_at(state, dest);
    report_system(state, out, state.systems[dest], false);
    return true;
}

bool cmd_sneak(GameState& state, Output& out, char* rest) {
    const std::uint16_t tank = state.fuel;
    state.fuel = SNEAK_FUEL;
    const bool moved = cmd_jump(state, out, rest);
    // Restored after a refused jump too.
    state.fuel = tank;
    return moved;
}

bool cmd_galhyp(GameState& state, Output&, char*) {
    // The remainder comes before the increment, so galaxy GALAXY_COUNT wraps to 1, not 0.
    state.galaxy_number = static_cast<std::int16_t>(state.galaxy_number % GALAXY_COUNT + 1);
    generate_galaxy(state, static_cast<std::uint16_t>(state.galaxy_number));
    return true;
}
