// The description generator: a small grammar expanded with a system's own random stream.
#pragma once

#include <cstdint>

#include "galaxy/star_system.h"

class Output;

inline constexpr int PHRASE_ROWS = 36;  // named by the codes 0x81..0xA4
inline constexpr int PHRASE_OPTIONS = 5;

// Options are zero-ended byte strings of plain characters and codes.
extern const char* const phrase_table[PHRASE_ROWS][PHRASE_OPTIONS];

// The sentence every full system report expands.
extern const char DESCRIPTION_TEMPLATE[];

// One step of the description stream; returns the new r1.
std::int16_t desc_rand(DescSeed& state);

// Writes the expansion of `text` for `system`, drawing from `state` in reading order.
void describe(DescSeed& state, Output& out, const char* text, const StarSystem& system);
