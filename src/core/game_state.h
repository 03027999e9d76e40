// The one record of mutable game state that every command works on.
#pragma once

#include <cstdint>

#include "core/constants.h"
#include "core/desc_seed.h"
#include "core/galaxy_index.h"
#include "core/market.h"
#include "core/star_system.h"
#include "io/words.h"

struct GameState {
    std::int32_t cash;                 // tenths of a credit; may go negative
    std::uint16_t fuel;                // tenths of a light year
    std::uint16_t holdspace;           // free tonnes in the hold
    std::int16_t galaxy_number;        // 1..8
    std::uint16_t current_system;      // index into systems
    std::uint16_t cargo[GOODS_COUNT];  // per commodity, in its own unit
    Market current_market;
    StarSystem systems[SYSTEM_COUNT];
    GalaxyIndex galaxy_index;  // derived from systems: generate_galaxy writes both
    char goods_names[GOODS_COUNT][WORD_LEN];
    std::int16_t native_generator;  // 1: the C library's generator, 0: our own
    std::uint16_t own_generator_state;
    DescSeed desc_state;
    bool quit_requested;  // set by the quit command; the prompt loop then ends the game
};
