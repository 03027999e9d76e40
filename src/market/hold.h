// The hold command: sets the size of the cargo hold against the tonnage aboard.
#pragma once

#include <cstdint>

struct GameState;
class Output;

// Tonnes carried: goods in kilograms and grams take no room.
std::uint16_t tonnage_carried(const GameState& state);

bool cmd_hold(GameState& state, Output& out, char* rest);
