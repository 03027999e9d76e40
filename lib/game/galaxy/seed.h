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

// The seed steps are constexpr: the compiler builds the eight galaxies with them.

// One step: the words move down and the new last word is the sum of all three.
constexpr void step_seed(SystemSeed& seed) {
    const auto sum = static_cast<std::uint16_t>(seed.s0 + seed.s1 + seed.s2);
    seed.s0 = seed.s1;
    seed.s1 = seed.s2;
    seed.s2 = sum;
}

constexpr std::uint8_t rotate_byte_left(std::uint8_t b) {
    return static_cast<std::uint8_t>(((b & 0x7F) << 1) | (b >> 7));
}

// Each byte of `w` rotated left by one bit on its own; no bit crosses between them.
constexpr std::uint16_t rotate_word_bytes(std::uint16_t w) {
    return static_cast<std::uint16_t>((rotate_byte_left(high_byte(w)) << 8) |
                                      rotate_byte_left(low_byte(w)));
}

// Turns the seed of galaxy n into that of galaxy n + 1; eight steps come back round.
constexpr void advance_galaxy_seed(SystemSeed& seed) {
    seed.s0 = rotate_word_bytes(seed.s0);
    seed.s1 = rotate_word_bytes(seed.s1);
    seed.s2 = rotate_word_bytes(seed.s2);
}
