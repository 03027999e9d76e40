// System reports.
#include "describe/system_report.h"

#include "describe/description.h"
#include "shell/game_state.h"
#include "shell/output.h"

const char economy_names[8][WORD_LEN] = {
    "Rich Ind",    "Average Ind", "Poor Ind",     "Mainly Ind",
    "Mainly Agri", "Rich Agri",   "Average Agri", "Poor Agri",
};

const char government_names[8][WORD_LEN] = {
    "Anarchy",   "Feudal",      "Multi-gov", "Dictatorship",
    "Communist", "Confederacy", "Democracy", "Corporate State",
};

void report_system(GameState& state, Output& out, StarSystem system, bool compressed) {
    const int tech_shown = system.tech_level + 1;
    if (compressed) {
        out.print("%10s", system.name);
        out.print(" TL: %2i ", tech_shown);
        out.print("%12s", economy_names[system.economy]);
        out.print(" %15s", government_names[system.government]);
        return;
    }
    out.write("\n\nSystem:  ");
    out.write(system.name);
    out.print("\nPosition (%i,", system.x);
    out.print("%i)", system.y);
    out.print("\nEconomy: (%i) ", system.economy);
    out.write(economy_names[system.economy]);
    out.print("\nGovernment: (%i) ", system.government);
    out.write(government_names[system.government]);
    out.print("\nTech Level: %2i", tech_shown);
    out.print("\nTurnover: %u", static_cast<unsigned>(system.turnover));
    out.print("\nRadius: %u", static_cast<unsigned>(system.radius));
    out.print("\nPopulation: %u Billion", static_cast<unsigned>(system.population >> 3));
    state.desc_state = system.desc_seed;
    out.write("\n");
    describe(state.desc_state, out, DESCRIPTION_TEMPLATE, system);
}
