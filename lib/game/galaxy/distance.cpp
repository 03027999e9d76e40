// Distances between systems, and finding a system by name.
#include "galaxy/distance.h"

#include "io/words.h"

std::uint16_t system_distance(const StarSystem& a, const StarSystem& b) {
    return distance_from_sum(distance_sum(a, b));
}

std::uint16_t find_system(const Galaxy& galaxy, std::uint16_t current, const char* word) {
    if (word[0] == '\0') return current;  // an empty word matches no name
    // Only the systems whose names begin with the word's first letter can match: a lookup
    // visits those instead of all 256, and their first two letters from the index decide
    // most of them without reading the names (see docs/performance.md).
    const GalaxyIndex& index = galaxy.index;
    const bool one_letter = word[1] == '\0';
    const std::uint16_t mask = one_letter ? 0x00FF : 0xFFFF;
    const std::uint16_t wanted = two_capitals(word);
    const StarSystem& here = galaxy.systems[current];
    // The matches in table order with their sums. The smallest sum gives the nearest
    // distance; its one square root tells which sums share that distance, and of those
    // matches the first in the table wins.
    std::uint8_t matches[SYSTEM_COUNT];
    std::int32_t sums[SYSTEM_COUNT];
    std::uint16_t count = 0;
    std::int32_t smallest = 0;
    const int bucket = letter_bucket(word[0]);
    for (std::uint16_t k = index.letter_start[bucket]; k < index.letter_start[bucket + 1]; ++k) {
        const std::uint8_t i = index.by_letter[k];
        if ((index.name_start[i] & mask) != wanted) continue;
        if (!one_letter && word[2] != '\0' && !is_prefix(word + 2, galaxy.systems[i].name + 2))
            continue;
        const std::int32_t s = distance_sum(here, galaxy.systems[i]);
        if (count == 0 || s < smallest) smallest = s;
        matches[count] = i;
        sums[count++] = s;
    }
    if (count == 0) return current;
    const std::int32_t within = largest_sum_within(distance_from_sum(smallest));
    std::uint16_t k = 0;
    while (sums[k] > within)
        ++k;
    return matches[k];
}
