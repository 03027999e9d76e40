// The syllable block: system names are spelled from its second run, invented names in
// descriptions from its start, reading across the first run's terminator.
#pragma once

#include <cstddef>

inline constexpr std::size_t SYLLABLE_BLOCK_SIZE = 90;  // 24 + 1 + 64 + 1
inline constexpr std::size_t NAME_PAIRS_OFFSET = 25;    // start of the second run

// Laid out exactly: first run, zero, second run, zero.
inline constexpr char SYLLABLE_BLOCK[SYLLABLE_BLOCK_SIZE] =
    "ABOUSEITILETSTONLONUTHNO"
    "\0"
    "..LEXEGEZACEBISOUSESARMAINDIREA.ERATENBERALAVETIEDORQUANTEISRION";

static_assert(sizeof SYLLABLE_BLOCK == 90);
