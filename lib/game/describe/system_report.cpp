// System reports: the local chart's line, and the full report with the description.
#include "describe/system_report.h"

#include "describe/description.h"
#include "io/output.h"
#include "io/words.h"

// Prints one system in either of two layouts, which share the tech level worked out at the top.
// The compressed one returns early, with no line feed of its own and no description; the full one
// prints labelled fields, then has describe add its sentence to the same output.
void report_system(Output& out, const StarSystem& system, bool compressed) {
    const int tech_shown = shown_tech_level(system);
    if (compressed) {
        out.print(right<10>(system.name), " TL: ", right<2>(tech_shown), ' ',
                  right<12>(economy_names[system.economy]), ' ',
                  right<15>(government_names[system.government]));
        return;
    }
    out.print("\n\nSystem:  ", system.name, "\nPosition (", system.x, ',', system.y,
              ")\nEconomy: (", system.economy, ") ", economy_names[system.economy]);
    out.print("\nGovernment: (", system.government, ") ", government_names[system.government],
              "\nTech Level: ", right<2>(tech_shown), "\nTurnover: ", system.turnover);
    out.print("\nRadius: ", system.radius, "\nPopulation: ", population_billions(system),
              " Billion\n");
    // describe takes its state by non-const reference, so it cannot be given the const system's
    // seed directly.
    DescSeed desc_state = system.desc_seed;
    describe(desc_state, out, DESCRIPTION_TEMPLATE, system);
}
