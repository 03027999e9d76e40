// What is known of a system: one chart line, or the full report with its description.
#pragma once

#include <string_view>

#include "core/star_system.h"

struct GameState;
class Output;

inline constexpr std::string_view economy_names[8] = {
    "Rich Ind",    "Average Ind", "Poor Ind",     "Mainly Ind",
    "Mainly Agri", "Rich Agri",   "Average Agri", "Poor Agri",
};

inline constexpr std::string_view government_names[8] = {
    "Anarchy",   "Feudal",      "Multi-gov", "Dictatorship",
    "Communist", "Confederacy", "Democracy", "Corporate State",
};

// The compressed form is one line of the local chart; the full form ends with the
// description, for which it loads the system's seed into the description stream.
void report_system(GameState& state, Output& out, StarSystem system, bool compressed);
