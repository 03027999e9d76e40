// The game's chance: its own 16-bit generator, or the native one, as the rand command picks.
#pragma once

#include <cstdint>

#include "random/native_generator.h"

// Both generators and the choice between them. The native one is the C library's generator
// written out as the game's own code, so that a game plays the same on every platform.
struct Generators {
    std::int16_t native_generator;      // 1: the native generator, 0: our own
    std::uint16_t own_generator_state;  // the last draw of our own, less one
    NativeGenerator native;
};

// The own generator's step: each draw is OWN_MULTIPLIER times the state plus OWN_INCREMENT,
// modulo 65536.
inline constexpr std::uint16_t OWN_MULTIPLIER = 3677;
inline constexpr std::uint16_t OWN_INCREMENT = 3680;

// Seeds both generators: the native one as srand(seed) seeds the C library's, our own to
// seed - 1.
void seed_random(Generators& generators, std::uint16_t seed);

// The next value of the selected generator: 0..65535 from our own, 0..2147483647 from the
// native one. Drawing from one never moves the other.
std::int32_t draw_random(Generators& generators);

// The choice the rand command makes: the other generator than the one selected. A game
// starts on the native one.
void switch_generator(Generators& generators);
void select_native_generator(Generators& generators);
void select_own_generator(Generators& generators);
bool own_generator_selected(const Generators& generators);

// The own generator's state whose next draw is `draw`: every draw has one, the multiplier
// being odd.
std::uint16_t own_state_drawing(std::uint16_t draw);

// The low 8 bits of one draw.
std::uint8_t draw_byte(Generators& generators);

// True for generators that a game can hold: the choice 0 or 1, and the native generator in
// range. For generators handed in from outside, before anything draws from them.
bool generators_in_range(const Generators& generators);
