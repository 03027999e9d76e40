// The local chart and the info report: the galaxy as the ship's computer shows it.
#pragma once

#include <cstdint>

#include "galaxy/galaxy.h"

class Output;

// Charts every system within a tank's range of `current`, marking those `fuel` reaches.
bool cmd_local(const Galaxy& galaxy, std::int16_t galaxy_number, std::uint16_t current,
               std::uint16_t fuel, Output& out);
// The full report of the system named by the rest of the line.
bool cmd_info(const Galaxy& galaxy, std::uint16_t current, Output& out, const char* rest);
