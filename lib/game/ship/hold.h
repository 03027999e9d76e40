// The hold command: sets the size of the cargo hold against the tonnage aboard.
#pragma once

#include <array>
#include <cstdint>

#include "market/commodities.h"
#include "ship/ship.h"

class Output;

// Tonnes in a cargo of these counts, one for each good: goods in kilograms and grams take no
// room.
std::uint32_t tonnes_of(const std::uint16_t (&counts)[GOODS_COUNT]);
std::uint32_t tonnes_of(const std::array<std::uint16_t, GOODS_COUNT>& counts);

// Tonnes carried, as the hold counts them: modulo 65536.
std::uint16_t tonnage_carried(const Ship& ship);

bool cmd_hold(Ship& ship, Output& out, const char* rest);
