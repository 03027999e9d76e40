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

// The full report from the end of the position to the tech level's value, for every economy
// and government: ")\nEconomy: (%i) ...\nGovernment: (%i) ...\nTech Level: ".
constexpr auto REPORT_MIDDLES = [] {
    std::array<std::array<FixedText<80>, 8>, 8> middles{};
    constexpr std::string_view DIGITS = "01234567";
    for (std::size_t e = 0; e < 8; ++e) {
        for (std::size_t g = 0; g < 8; ++g) {
            middles[e][g].append(")\nEconomy: (").append(DIGITS.substr(e, 1)).append(") ");
            middles[e][g].append(ECONOMY_TEXTS[e]).append("\nGovernment: (");
            middles[e][g].append(DIGITS.substr(g, 1)).append(") ").append(GOVERNMENT_TEXTS[g]);
            middles[e][g].append("\nTech Level: ");
        }
    }
    return middles;
}();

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
        // One line, put together in place: name, tech level, economy and government.
        constexpr std::size_t MOST_LINE = SYSTEM_NAME_LEN + 10 + 5 + 16 + 32;
        char* p = out.reserve(MOST_LINE);
        p = Output::format_padded(p, field_text(system.name), 10);
        p = Output::format_text(p, " TL: ");
        p = Output::format_int(p, tech_shown, 2);
        p = Output::format_text(p, CHART_TAILS[system.economy][system.government].view());
        out.commit(p);
        return;
    }
    // The figures, put together in place after one check for room.
    constexpr std::size_t MOST_FIGURES = 16 + SYSTEM_NAME_LEN + 16 + 3 * 16 + 80 + 4 * 16 + 48;
    char* p = out.reserve(MOST_FIGURES);
    p = Output::format_text(p, "\n\nSystem:  ");
    p = Output::format_text(p, field_text(system.name));
    p = Output::format_text(p, "\nPosition (");
    p = Output::format_int(p, system.x);
    *p++ = ',';
    p = Output::format_int(p, system.y);
    p = Output::format_text(p, REPORT_MIDDLES[system.economy][system.government].view());
    p = Output::format_int(p, tech_shown, 2);
    p = Output::format_text(p, "\nTurnover: ");
    p = Output::format_uint(p, system.turnover);
    p = Output::format_text(p, "\nRadius: ");
    p = Output::format_uint(p, system.radius);
    p = Output::format_text(p, "\nPopulation: ");
    p = Output::format_uint(p, system.population >> 3u);
    out.commit(Output::format_text(p, " Billion\n"));
    state.desc_state = system.desc_seed;
    describe(state.desc_state, out, DESCRIPTION_TEMPLATE, system);
}
