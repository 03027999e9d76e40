// Distances between systems, and finding a system by the start of its name.
#pragma once

#include <cmath>
#include <cstdint>

#include "galaxy/galaxy.h"
#include "galaxy/star_system.h"

// floor(v + 0.5): halves go up.
inline std::int16_t round_to_int(double v) {
    return static_cast<std::int16_t>(std::floor(v + 0.5));
}

// The distance rule, in tenths of a light year: round(4 * sqrt(s)) with the integer sum
// s = dx * dx + (dy * dy) / 4, so that a vertical step counts half a horizontal one.
std::uint16_t system_distance(const StarSystem& a, const StarSystem& b);

// The distance for a sum s of the distance rule.
std::uint16_t distance_from_sum(std::int32_t sum);

// The sum s of the distance rule. The distance grows with it, so comparing sums compares
// distances without a square root.
constexpr std::int32_t distance_sum(const StarSystem& a, const StarSystem& b) {
    const std::int32_t dx = a.x - b.x;
    const std::int32_t dy = a.y - b.y;
    return dx * dx + (dy * dy) / 4;  // up to 81,281: wider than 16 bits
}

// The largest sum whose distance is at most `limit`: round(4 * sqrt(s)) <= limit exactly
// when 64 * s < (2 * limit + 1)^2, an odd square that no multiple of 64 equals.
constexpr std::int32_t largest_sum_within(std::uint16_t limit) {
    const std::int32_t bound = 2 * limit + 1;
    return (bound * bound - 1) / 64;
}

// The same distance in integers, for tables worked out while compiling: the smallest d with
// 64 * s < (2 * d + 1)^2, by the reasoning above.
constexpr std::uint16_t distance_by_counting(std::int32_t sum) {
    std::int32_t d = 0;
    while (64 * sum >= (2 * d + 1) * (2 * d + 1))
        ++d;
    return static_cast<std::uint16_t>(d);
}

// The largest step d along one axis with d * d / `divisor` <= `sum`: the half-width of the
// box that holds every system within that sum, 1 for the x axis and 4 for the y axis.
constexpr std::uint8_t largest_step_within(std::int32_t sum, std::int32_t divisor) {
    std::int32_t d = 0;
    while ((d + 1) * (d + 1) / divisor <= sum)
        ++d;
    return static_cast<std::uint8_t>(d);
}

// The nearest system to `current` whose name begins with `word`, the lowest index among
// equally near ones; `current` when none does.
std::uint16_t find_system(const Galaxy& galaxy, std::uint16_t current, const char* word);
