// Distances, system lookup, the local chart and info.
#include "galaxy/navigation.h"

#include <cmath>

#include "describe/system_report.h"
#include "shell/game_state.h"
#include "shell/output.h"
#include "shell/text.h"

std::int16_t round_to_int(double v) {
    return static_cast<std::int16_t>(std::floor(v + 0.5));
}

std::uint16_t min_u16(std::uint16_t a, std::uint16_t b) {
    return a < b ? a : b;
}

std::uint16_t system_distance(const StarSystem& a, const StarSystem& b) {
    const std::int32_t dx = a.x - b.x;
    const std::int32_t dy = a.y - b.y;
    // Up to 255 * 255 + 255 * 255 / 4: wider than 16 bits.
    const std::int32_t s = dx * dx + (dy * dy) / 4;
    return static_cast<std::uint16_t>(round_to_int(4.0 * std::sqrt(static_cast<double>(s))));
}

std::uint16_t find_system(const GameState& state, const char* word) {
    constexpr std::uint16_t FAR_AWAY = 9999;  // beyond any distance within a galaxy
    std::uint16_t best = state.current_system;
    std::uint16_t best_distance = FAR_AWAY;
    const StarSystem& here = state.systems[state.current_system];
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
        if (!is_prefix(word, state.systems[i].name)) continue;
        const std::uint16_t d = system_distance(here, state.systems[i]);
        if (d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

bool cmd_local(GameState& state, Output& out, char*) {
    out.print("Galaxy number %i", state.galaxy_number);
    const StarSystem& here = state.systems[state.current_system];
    for (const StarSystem& sys : state.systems) {
        const std::uint16_t d = system_distance(here, sys);
        if (d > TANK_SIZE) continue;
        out.write(d <= state.fuel ? "\n * " : "\n - ");
        report_system(state, out, sys, true);
        out.print(" (%.1f LY)", d / 10.0);
    }
    return true;
}

bool cmd_info(GameState& state, Output& out, char* rest) {
    report_system(state, out, state.systems[find_system(state, rest)], false);
    return true;
}
