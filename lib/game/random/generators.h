// The game's chance: its own 16-bit generator, or the C library's, as the rand command picks.
#pragma once

#include <cstdint>

// Both generators and the choice between them. The C library's keeps its state in the
// library; our own keeps its state here.
struct Generators {
    std::int16_t native_generator;      // 1: the C library's generator, 0: our own
    std::uint16_t own_generator_state;  // the last draw of our own, less one
};

// Seeds both generators: the C library's with `seed`, our own to seed - 1.
void seed_random(Generators& generators, std::uint16_t seed);

// The next value of the selected generator: 0..65535 from our own, the library's value
// unchanged from the C library's. Drawing from one never moves the other.
std::int32_t draw_random(Generators& generators);

// The low 8 bits of one draw.
std::uint8_t draw_byte(Generators& generators);
