// Building star systems and whole galaxies from seeds.
#pragma once

#include <cstdint>

#include "galaxy/galaxy_index.h"
#include "galaxy/seed.h"
#include "galaxy/star_system.h"

inline constexpr std::uint16_t GALAXY_COUNT = 8;  // galaxy numbers run 1..8

// A galaxy: its 256 systems, by index, and the index that the chart and the lookup read.
struct Galaxy {
    StarSystem systems[SYSTEM_COUNT];
    GalaxyIndex index;
};

// The system of `seed`; leaves the seed four steps on, at the next system's seed.
StarSystem generate_system(SystemSeed& seed);

// The 256 systems of galaxy n (n = 0 gives galaxy 1, n + 8 galaxy n). A galaxy never changes,
// so all eight are built once, by the compiler, and this hands out the one asked for.
const Galaxy& generate_galaxy(std::uint16_t n);

// The index of these systems; constexpr, so that the compiler indexes the galaxies it builds.
constexpr void build_index(GalaxyIndex& index, const StarSystem (&systems)[SYSTEM_COUNT]) {
    std::uint16_t next[GalaxyIndex::BUCKETS + 1] = {};
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
        index.x[i] = static_cast<std::uint8_t>(systems[i].x);
        index.y[i] = static_cast<std::uint8_t>(systems[i].y);
        index.name_start[i] = two_capitals(systems[i].name);
        ++next[letter_bucket(systems[i].name[0]) + 1];
    }
    for (int b = 0; b < GalaxyIndex::BUCKETS; ++b)
        next[b + 1] = static_cast<std::uint16_t>(next[b + 1] + next[b]);
    for (int b = 0; b <= GalaxyIndex::BUCKETS; ++b)
        index.letter_start[b] = next[b];
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i)
        index.by_letter[next[letter_bucket(systems[i].name[0])]++] = static_cast<std::uint8_t>(i);
}
