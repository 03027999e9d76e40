// The game's chance: its own 16-bit generator, or the C library's, as the rand command picks.
#pragma once

#include <cstdint>

struct GameState;

// Seeds both generators: the C library's with `seed`, our own to seed - 1.
void seed_random(GameState& state, std::uint16_t seed);

// The next value of the selected generator: 0..65535 from our own, the library's value
// unchanged from the C library's. Drawing from one never moves the other.
std::int32_t draw_random(GameState& state);

// The low 8 bits of one draw.
std::uint8_t draw_byte(GameState& state);
