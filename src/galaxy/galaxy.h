// Building star systems and whole galaxies from seeds.
#pragma once

#include <cstdint>

#include "galaxy/seed.h"
#include "galaxy/star_system.h"

struct GameState;

// The system of `seed`; leaves the seed four steps on, at the next system's seed.
StarSystem generate_system(SystemSeed& seed);

// Fills the galaxy table with the 256 systems of galaxy n (n = 0 builds galaxy 1).
void generate_galaxy(GameState& state, std::uint16_t n);
