// Market generation: the stock and price of every commodity at a system, from the system's
// economy and a fluctuation byte.
#pragma once

#include <cstdint>

#include "galaxy/star_system.h"
#include "market/market.h"

// The values of the fluctuation byte: the markets an arrival can find at one system.
inline constexpr int FLUCTUATIONS = 256;

// The market of `system` for this fluctuation; reads only the system's economy.
Market generate_market(std::uint8_t fluctuation, const StarSystem& system);
