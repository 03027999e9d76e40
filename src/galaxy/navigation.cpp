// Distances, system lookup, the local chart and info.
#include "galaxy/navigation.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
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
    // Up to 255 * 255 + 255 * 255 / 4: wider than 16 bits. The square is never negative,
    // so dividing it by 4 is a shift.
    return dx * dx + static_cast<std::int32_t>(static_cast<std::uint32_t>(dy * dy) >> 2);
}

std::uint16_t distance_from_sum(std::int32_t s) {
    return static_cast<std::uint16_t>(round_to_int(4.0 * std::sqrt(static_cast<double>(s))));
}

std::uint16_t system_distance(const StarSystem& a, const StarSystem& b) {
    return distance_from_sum(distance_sum(a, b));
}

namespace {

// Calls visit(i) for every system i whose mark is set, in table order, passing over eight
// unmarked systems at a time.
template <typename Visit>
void for_each_marked(const std::uint8_t (&marks)[SYSTEM_COUNT], Visit&& visit) {
    for (std::uint16_t base = 0; base < SYSTEM_COUNT; base += 8) {
        if constexpr (std::endian::native == std::endian::little) {
            std::uint64_t eight;
            std::memcpy(&eight, marks + base, sizeof eight);
            for (; eight != 0; eight &= eight - 1) {  // marks are 0 or 1: one bit a byte
                visit(static_cast<std::uint16_t>(base + std::countr_zero(eight) / 8));
            }
        } else {
            for (std::uint16_t i = base; i < base + 8; ++i) {
                if (marks[i] != 0) visit(i);
            }
        }
    }
}

}  // namespace

std::uint16_t find_system(const GameState& state, const char* word) {
    constexpr std::uint16_t FAR_AWAY = 9999;  // beyond any distance within a galaxy
    std::uint16_t best = state.current_system;
    if (word[0] == '\0') return best;  // an empty word matches no name
    // Mark the names whose first two letters could match (one letter for a one-letter
    // word), over the index's contiguous row; only those get the whole test.
    const std::uint16_t mask = word[1] == '\0' ? 0x00DF : 0xDFDF;
    const std::uint16_t wanted = name_start_of(word) & mask;
    std::uint8_t marks[SYSTEM_COUNT];
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
        marks[i] = (state.galaxy_index.name_start[i] & mask) == wanted;
    }
    std::uint16_t best_distance = FAR_AWAY;
    std::int32_t best_sum = std::numeric_limits<std::int32_t>::max();
    const StarSystem& here = state.systems[state.current_system];
    for_each_marked(marks, [&](std::uint16_t i) {
        if (!is_prefix(word, state.systems[i].name)) return;
        // A sum no smaller than the best one's cannot give a strictly smaller distance.
        const std::int32_t s = distance_sum(here, state.systems[i]);
        if (s >= best_sum) return;
        const std::uint16_t d = distance_from_sum(s);
        if (d < best_distance) {
            best = i;
            best_distance = d;
            best_sum = s;
        }
    });
    return best;
}

bool cmd_local(GameState& state, Output& out, char*) {
    out.write("Galaxy number ");
    out.write_int(state.galaxy_number);
    // Mark the systems within a tank's range from the sums alone, over the index's
    // contiguous rows; only those need a square root.
    constexpr std::int32_t CHART_SUM = largest_sum_within(TANK_SIZE);
    const GalaxyIndex& index = state.galaxy_index;
    const std::int32_t hx = index.x[state.current_system];
    const std::int32_t hy = index.y[state.current_system];
    std::uint8_t marks[SYSTEM_COUNT];
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
        const std::int32_t dx = index.x[i] - hx;
        const std::int32_t dy = index.y[i] - hy;
        marks[i] = dx * dx + ((dy * dy) >> 2) <= CHART_SUM;
    }
    const StarSystem& here = state.systems[state.current_system];
    for_each_marked(marks, [&](std::uint16_t i) {
        const StarSystem& sys = state.systems[i];
        const std::uint16_t d = system_distance(here, sys);
        out.write(d <= state.fuel ? std::string_view("\n * ") : std::string_view("\n - "));
        report_system(state, out, sys, true);
        out.write(" (");
        out.write_tenths(d);
        out.write(" LY)");
    });
    return true;
}

bool cmd_info(GameState& state, Output& out, char* rest) {
    report_system(state, out, state.systems[find_system(state, rest)], false);
    return true;
}
