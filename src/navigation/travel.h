// Moving the ship: jump on fuel, sneak for free, hyperspace to the next galaxy.
#pragma once

#include <cstdint>

struct GameState;
class Output;

// Makes system i current with a freshly generated market: one draw of the game generator.
void arrive_at(GameState& state, std::uint16_t i);

// True when the ship moved.
bool cmd_jump(GameState& state, Output& out, char* rest);
// A jump on SNEAK_FUEL that leaves the tank as it was.
bool cmd_sneak(GameState& state, Output& out, char* rest);
// The next galaxy, keeping the system index and, until the next arrival, the market.
bool cmd_galhyp(GameState& state, Output& out, char* rest);
