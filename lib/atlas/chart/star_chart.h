// The star chart of a galaxy as a self-contained SVG document.
#pragma once

#include <cstdint>
#include <string>

#include "galaxy/galaxy.h"
#include "shell/new_game.h"
#include "ship/ship.h"

struct ChartOptions {
    // Mark the home system, draw the circle of `range` around it, and join it to every
    // system in reach (the systems the local command lists).
    bool mark_home = false;
    std::uint16_t home = NEW_GAME_SYSTEM;  // where a game starts
    std::uint16_t range = TANK_SIZE;       // tenths of a light year
};

// The chart of galaxy number `galaxy_number`, drawn from its systems alone.
std::string star_chart_svg(const Galaxy& galaxy, std::uint16_t galaxy_number,
                           const ChartOptions& options);
