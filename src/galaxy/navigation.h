// Distances between systems, finding a system by name, and the local and info commands.
#pragma once

#include <array>
#include <cstdint>

#include "galaxy/star_system.h"
#include "shell/constants.h"

struct GameState;
class Output;

// floor(v + 0.5): halves go up.
std::int16_t round_to_int(double v);
std::uint16_t min_u16(std::uint16_t a, std::uint16_t b);

// Tenths of a light year; vertical differences count half.
std::uint16_t system_distance(const StarSystem& a, const StarSystem& b);

// The distance comes from s = dx * dx + (dy * dy) / 4 and grows with it, so s alone can
// rule a system in or out before any square root is taken.
std::int32_t distance_sum(const StarSystem& a, const StarSystem& b);
// The same sum from the differences of the positions.
constexpr std::int32_t sum_of(std::int32_t dx, std::int32_t dy) {
    // Up to 255 * 255 + 255 * 255 / 4: wider than 16 bits. The square is never negative,
    // so dividing it by 4 is a shift.
    return dx * dx + ((dy * dy) >> 2);
}
std::uint16_t distance_from_sum(std::int32_t s);

// The largest s whose distance is at most `limit`: round(4 * sqrt(s)) <= limit exactly when
// 64 * s < (2 * limit + 1)^2, which is odd and so never equal.
constexpr std::int32_t largest_sum_within(std::uint16_t limit) {
    const std::int32_t bound = 2 * limit + 1;
    return (bound * bound - 1) / 64;
}

// The distances of all sums up to largest_sum_within(TANK_SIZE), the systems that the
// local chart lists: the same integer rule gives each exactly, without a square root.
inline constexpr auto CHART_DISTANCES = [] {
    std::array<std::uint8_t, largest_sum_within(TANK_SIZE) + 1> distances{};
    std::int32_t d = 0;
    for (std::int32_t s = 0; s < static_cast<std::int32_t>(distances.size()); ++s) {
        while (64 * s >= (2 * d + 1) * (2 * d + 1))
            ++d;  // the smallest d that s is within
        distances[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(d);
    }
    return distances;
}();

// The nearest system whose name begins with `word` (lowest index among equals), or the
// current system when none does.
std::uint16_t find_system(const GameState& state, const char* word);

// Charts every system within a tank's range, marking those the fuel reaches.
bool cmd_local(GameState& state, Output& out, char* rest);
// The full report of the system named by the rest of the line.
bool cmd_info(GameState& state, Output& out, char* rest);
