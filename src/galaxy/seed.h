// The three seed words from which a galaxy's systems are computed, and their steps.
#pragma once

#include <cstdint>

// All arithmetic on the words wraps modulo 65536.
struct SystemSeed {
    std::uint16_t s0, s1, s2;
};

inline constexpr SystemSeed BASE_SEED = {0x5A4A, 0x0248, 0xB753};  // galaxy 1

inline constexpr std::uint8_t high_byte(std::uint16_t w) {
    return static_cast<std::uint8_t>(w >> 8);
}
inline constexpr std::uint8_t low_byte(std::uint16_t w) {
    return static_cast<std::uint8_t>(w & 0xFF);
}

// One step: the words move down and the new last word is the sum of all three.
void step_seed(SystemSeed& seed);

std::uint8_t rotate_byte_left(std::uint8_t b);

// Each byte of `w` rotated left by one bit on its own; no bit crosses between them.
std::uint16_t rotate_word_bytes(std::uint16_t w);

// Turns the seed of galaxy n into that of galaxy n + 1; eight steps come back round.
void advance_galaxy_seed(SystemSeed& seed);
