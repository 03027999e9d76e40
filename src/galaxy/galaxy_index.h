// The galaxy table's positions in contiguous rows, so that the local chart can test many
// systems at a time, and its names by their first letter, so that a lookup visits only
// the names that can match.
#pragma once

#include <cstdint>

#include "galaxy/star_system.h"
#include "shell/constants.h"

struct GameState;

struct GalaxyIndex {
    std::uint8_t x[SYSTEM_COUNT];  // positions are bytes: the high bytes of seed words
    std::uint8_t y[SYSTEM_COUNT];
    // The first two characters of each name with bit 5 (0x20) cleared: letters that the
    // case-blind match takes as equal differ only there, so a name whose start differs
    // here cannot match.
    std::uint16_t name_start[SYSTEM_COUNT];
    // The systems by the first letter of their names (either case), each letter's in table
    // order: letter L's are by_letter[letter_start[L]] up to by_letter[letter_start[L + 1]].
    // The last bucket holds names that begin with anything but a letter.
    static constexpr int BUCKETS = 27;
    std::uint8_t by_letter[SYSTEM_COUNT];
    std::uint16_t letter_start[BUCKETS + 1];
};

// The bucket of a name or a word that begins with `c`: a name can match a word only when
// both are in the same bucket.
constexpr int letter_bucket(char c) {
    return c >= 'a' && c <= 'z'   ? c - 'a'
           : c >= 'A' && c <= 'Z' ? c - 'A'
                                  : GalaxyIndex::BUCKETS - 1;
}

// The first two characters of a text with the case bit cleared, as the index holds them.
constexpr std::uint16_t name_start_of(const char* text) {
    const auto first = static_cast<std::uint8_t>(text[0]);
    const auto second = first == 0 ? std::uint8_t{0} : static_cast<std::uint8_t>(text[1]);
    return static_cast<std::uint16_t>((first | second << 8) & 0xDFDF);
}

// The index of these systems; constexpr, so that the compiler indexes the galaxies it builds.
constexpr void build_index(GalaxyIndex& index, const StarSystem (&systems)[SYSTEM_COUNT]) {
    std::uint16_t counts[GalaxyIndex::BUCKETS] = {};
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
        index.x[i] = static_cast<std::uint8_t>(systems[i].x);
        index.y[i] = static_cast<std::uint8_t>(systems[i].y);
        index.name_start[i] = name_start_of(systems[i].name);
        ++counts[letter_bucket(systems[i].name[0])];
    }
    index.letter_start[0] = 0;
    for (int b = 0; b < GalaxyIndex::BUCKETS; ++b) {
        index.letter_start[b + 1] = static_cast<std::uint16_t>(index.letter_start[b] + counts[b]);
    }
    std::uint16_t next[GalaxyIndex::BUCKETS] = {};
    for (int b = 0; b < GalaxyIndex::BUCKETS; ++b)
        next[b] = index.letter_start[b];
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
        index.by_letter[next[letter_bucket(systems[i].name[0])]++] = static_cast<std::uint8_t>(i);
    }
}

// Rebuilds the index from the galaxy table. generate_galaxy calls it after every build;
// whatever else writes the table must call it too.
void index_galaxy(GameState& state);
