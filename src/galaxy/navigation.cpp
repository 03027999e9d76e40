// Distances, system lookup, the local chart and info.
#include "galaxy/navigation.h"

#include <cmath>
#include <cstdint>
#include <limits>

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

std::int32_t distance_sum(const StarSystem& a, const StarSystem& b) {
    const std::int32_t dx = a.x - b.x;
    const std::int32_t dy = a.y - b.y;
    return dx * dx + (dy * dy) / 4;  // up to 255 * 255 + 255 * 255 / 4: wider than 16 bits
}

std::uint16_t distance_from_sum(std::int32_t s) {
    return static_cast<std::uint16_t>(round_to_int(4.0 * std::sqrt(static_cast<double>(s))));
}

std::uint16_t system_distance(const StarSystem& a, const StarSystem& b) {
    return distance_from_sum(distance_sum(a, b));
}

std::uint16_t find_system(const GameState& state, const char* word) {
    constexpr std::uint16_t FAR_AWAY = 9999;  // beyond any distance within a galaxy
    std::uint16_t best = state.current_system;
    std::uint16_t best_distance = FAR_AWAY;
    std::int32_t best_sum = std::numeric_limits<std::int32_t>::max();
    const StarSystem& here = state.systems[state.current_system];
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
        if (!is_prefix(word, state.systems[i].name)) continue;
        // A sum no smaller than the best one's cannot give a strictly smaller distance.
        const std::int32_t s = distance_sum(here, state.systems[i]);
        if (s >= best_sum) continue;
        const std::uint16_t d = distance_from_sum(s);
        if (d < best_distance) {
            best = i;
            best_distance = d;
            best_sum = s;
        }
    }
    return best;
}

bool cmd_local(GameState& state, Output& out, char*) {
    out.write("Galaxy number ");
    out.write_int(state.galaxy_number);
    const StarSystem& here = state.systems[state.current_system];
    constexpr std::int32_t CHART_SUM = largest_sum_within(TANK_SIZE);
    for (const StarSystem& sys : state.systems) {
        const std::int32_t s = distance_sum(here, sys);
        if (s > CHART_SUM) continue;  // beyond a tank's range: no root needed
        const std::uint16_t d = distance_from_sum(s);
        out.write(d <= state.fuel ? "\n * " : "\n - ");
        report_system(state, out, sys, true);
        out.write(" (");
        out.write_tenths(d);
        out.write(" LY)");
    }
    return true;
}

bool cmd_info(GameState& state, Output& out, char* rest) {
    report_system(state, out, state.systems[find_system(state, rest)], false);
    return true;
}
