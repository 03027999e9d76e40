// System reports.
#include "describe/system_report.h"

#include "describe/description.h"
#include "shell/game_state.h"
#include "shell/output.h"
#include "shell/text.h"

namespace {

// The names with their lengths worked out before the game starts.
constexpr auto ECONOMY_TEXTS = row_texts(economy_names);
constexpr auto GOVERNMENT_TEXTS = row_texts(government_names);

}  // namespace

void report_system(GameState& state, Output& out, StarSystem system, bool compressed) {
    const int tech_shown = system.tech_level + 1;
    if (compressed) {
        out.write_padded(system.name, 10);
        out.write(" TL: ");
        out.write_int(tech_shown, 2);
        out.put(' ');
        out.write_padded(ECONOMY_TEXTS[system.economy], 12);
        out.put(' ');
        out.write_padded(GOVERNMENT_TEXTS[system.government], 15);
        return;
    }
    out.write("\n\nSystem:  ");
    out.write(system.name);
    out.write("\nPosition (");
    out.write_int(system.x);
    out.put(',');
    out.write_int(system.y);
    out.write(")\nEconomy: (");
    out.write_int(system.economy);
    out.write(") ");
    out.write(ECONOMY_TEXTS[system.economy]);
    out.write("\nGovernment: (");
    out.write_int(system.government);
    out.write(") ");
    out.write(GOVERNMENT_TEXTS[system.government]);
    out.write("\nTech Level: ");
    out.write_int(tech_shown, 2);
    out.write("\nTurnover: ");
    out.write_uint(system.turnover);
    out.write("\nRadius: ");
    out.write_uint(system.radius);
    out.write("\nPopulation: ");
    out.write_uint(system.population >> 3u);
    out.write(" Billion");
    state.desc_state = system.desc_seed;
    out.write("\n");
    describe(state.desc_state, out, DESCRIPTION_TEMPLATE, system);
}
