// The star chart of a galaxy as a self-contained SVG document.
#pragma once

#include <cstdint>
#include <string>

#include "atlas/atlas.h"

struct ChartOptions {
    // Mark the atlas's home system, draw the circle of `range` around it, and join it to
    // every system in reach (the systems the local command lists).
    bool mark_home = false;
    std::uint16_t range = 70;  // tenths of a light year
};

std::string star_chart_svg(const Atlas& atlas, const ChartOptions& options);
