// The hold command: sets the size of the cargo hold against the tonnage aboard.
#pragma once

#include <cstdint>

#include "ship/ship.h"

class Output;

// Tonnes carried: goods in kilograms and grams take no room.
std::uint16_t tonnage_carried(const Ship& ship);

bool cmd_hold(Ship& ship, Output& out, const char* rest);
