// Where the ship is docked: the current system and the market found there on arrival.
#pragma once

#include <cstdint>

#include "market/market.h"

// A value: galactic hyperspace keeps it as it is, so the market stays the one found at the
// system before, until the next arrival.
struct Dock {
    std::uint16_t current_system;  // index into the current galaxy's systems
    Market current_market;         // replaced whole on arrival; trading moves its stock
};
