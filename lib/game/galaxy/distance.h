// Distances between systems, and finding a system by the start of its name.
#pragma once

#include <cstdint>

#include "galaxy/galaxy.h"
#include "galaxy/star_system.h"

// The distance rule, in tenths of a light year: round(4 * sqrt(s)) with the integer sum
// s = dx * dx + (dy * dy) / 4, so that a vertical step counts half a horizontal one.
std::uint16_t system_distance(const StarSystem& a, const StarSystem& b);

// The sum s of the distance rule. The distance grows with it, so comparing sums compares
// distances without a square root.
constexpr std::int32_t distance_sum(const StarSystem& a, const StarSystem& b) {
    const std::int32_t dx = a.x - b.x;
    const std::int32_t dy = a.y - b.y;
    return dx * dx + (dy * dy) / 4;  // up to 81,281: wider than 16 bits
}

// The largest sum whose distance is at most `limit`: round(4 * sqrt(s)) <= limit exactly
// when 4 * sqrt(s) < limit + 1/2, that is when 64 * s < (2 * limit + 1)^2, an odd square that
// no multiple of 64 equals (so no sum puts 4 * sqrt(s) on a half).
constexpr std::int32_t largest_sum_within(std::uint16_t limit) {
    const std::int32_t bound = 2 * limit + 1;
    return (bound * bound - 1) / 64;
}

// The whole square root of n, rounded down, for n below 2^24: a digit of the root a step,
// without a branch that depends on n (a mispredicted one a step cost more than a hardware
// square root; see docs/performance.md).
constexpr std::uint32_t whole_square_root(std::uint32_t n) {
    std::uint32_t root = 0;
    for (std::uint32_t bit = 1u << 22; bit != 0; bit >>= 2) {
        const std::uint32_t trial = root + bit;
        const std::uint32_t fits = 0u - static_cast<std::uint32_t>(n >= trial);  // all ones or 0
        n -= trial & fits;
        root = (root >> 1) + (bit & fits);
    }
    return root;
}

// The distance for a sum s of the distance rule, in integers: round(4 * sqrt(s)) is the
// smallest d with 64 * s < (2 * d + 1)^2, as above, and that is (r + 1) / 2 for r the whole
// square root of 64 * s. No floating point: the game loads no maths library before its first
// prompt (see docs/performance.md), and tables of distances are worked out while compiling.
constexpr std::uint16_t distance_from_sum(std::int32_t sum) {
    const std::uint32_t r = whole_square_root(64u * static_cast<std::uint32_t>(sum));
    return static_cast<std::uint16_t>((r + 1) / 2);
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
