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

// The chart line's tail after the tech level, " %12s %15s", for every economy and government.
constexpr auto CHART_TAILS = [] {
    std::array<std::array<FixedText<32>, 8>, 8> tails{};
    for (std::size_t e = 0; e < 8; ++e) {
        for (std::size_t g = 0; g < 8; ++g) {
            tails[e][g].append(" ").append_padded(ECONOMY_TEXTS[e], 12).append(" ");
            tails[e][g].append_padded(GOVERNMENT_TEXTS[g], 15);
        }
    }
    return tails;
}();

}  // namespace

void report_system(GameState& state, Output& out, StarSystem system, bool compressed) {
    const int tech_shown = system.tech_level + 1;
    if (compressed) {
        out.write_padded(system.name, 10);
        out.write(" TL: ");
        out.write_int(tech_shown, 2);
        out.write(CHART_TAILS[system.economy][system.government].view());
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
