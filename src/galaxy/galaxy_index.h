// The galaxy table's positions and name starts in contiguous rows, so that the local chart
// and the name lookup can test many systems at a time.
#pragma once

#include <cstdint>

#include "shell/constants.h"

struct GameState;

struct GalaxyIndex {
    std::uint8_t x[SYSTEM_COUNT];  // positions are bytes: the high bytes of seed words
    std::uint8_t y[SYSTEM_COUNT];
    // The first two characters of each name with bit 5 (0x20) cleared: letters that the
    // case-blind match takes as equal differ only there, so a name whose start differs
    // here cannot match.
    std::uint16_t name_start[SYSTEM_COUNT];
};

// The first two characters of a text with the case bit cleared, as the index holds them.
constexpr std::uint16_t name_start_of(const char* text) {
    const auto first = static_cast<std::uint8_t>(text[0]);
    const auto second = first == 0 ? std::uint8_t{0} : static_cast<std::uint8_t>(text[1]);
    return static_cast<std::uint16_t>((first | second << 8) & 0xDFDF);
}

// Rebuilds the index from the galaxy table. generate_galaxy calls it after every build;
// whatever else writes the table must call it too.
void index_galaxy(GameState& state);
