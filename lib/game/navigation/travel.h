// Moving the ship: jump on fuel, sneak for free, hyperspace to the next galaxy.
#pragma once

#include <cstdint>

#include "galaxy/galaxy.h"
#include "market/dock.h"
#include "random/generators.h"

class Output;

inline constexpr std::uint16_t SNEAK_FUEL = 666;  // range lent to a sneak, in tenths of a LY

// Docks at system i of `galaxy` with a freshly generated market: one draw of the generators.
void arrive_at(Dock& dock, const Galaxy& galaxy, Generators& generators, std::uint16_t i);

// True when the ship moved. `fuel` is the tank, which a jump spends.
bool cmd_jump(const Galaxy& galaxy, std::uint16_t& fuel, Dock& dock, Generators& generators,
              Output& out, const char* rest);
// A jump on SNEAK_FUEL lent for the flight: the tank is not touched.
bool cmd_sneak(const Galaxy& galaxy, Dock& dock, Generators& generators, Output& out,
               const char* rest);
// The next galaxy, keeping the dock: the system index and, until the next arrival, the market.
bool cmd_galhyp(std::int16_t& galaxy_number, const Galaxy*& galaxy);
