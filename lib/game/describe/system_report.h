// What is known of a system: one chart line, or the full report with its description.
#pragma once

#include <string_view>

#include "galaxy/star_system.h"

class Output;

inline constexpr std::string_view economy_names[ECONOMY_COUNT] = {
    "Rich Ind",    "Average Ind", "Poor Ind",     "Mainly Ind",
    "Mainly Agri", "Rich Agri",   "Average Agri", "Poor Agri",
};

inline constexpr std::string_view government_names[GOVERNMENT_COUNT] = {
    "Anarchy",   "Feudal",      "Multi-gov", "Dictatorship",
    "Communist", "Confederacy", "Democracy", "Corporate State",
};

// A system's tech level as every report shows it: one higher than the stored level, 1 to 15.
constexpr int shown_tech_level(const StarSystem& system) {
    return system.tech_level + 1;
}
// Its population as every report shows it, in billions: the stored value counts eighths.
constexpr int population_billions(const StarSystem& system) {
    return system.population >> 3u;
}

// The compressed form is one line of the local chart; the full form ends with the
// description, which runs on a copy of the system's own seed, so that the same system always
// gets the same sentence.
void report_system(Output& out, const StarSystem& system, bool compressed);
