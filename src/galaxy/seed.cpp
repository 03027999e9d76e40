// Seed steps for systems and galaxies.
#include "galaxy/seed.h"

// Moves the seed words on: a running sum between systems, a bit rotation within each byte between
// galaxies.
void step_seed(SystemSeed& seed) {
    // Summed first, because the moves below overwrite s0.
    const auto sum = static_cast<std::uint16_t>(seed.s0 + seed.s1 + seed.s2);
    seed.s0 = seed.s1;
    seed.s1 = seed.s2;
    seed.s2 = sum;
}

std::uint8_t rotate_byte_left(std::uint8_t b) {
    // Bit 7 comes back as bit 0: 0xB7 becomes 0x6F.
    return static_cast<std::uint8_t>(((b & 0x7F) << 1) | (b >> 7));
}

std::uint16_t rotate_word_bytes(std::uint16_t w) {
    return static_cast<std::uint16_t>((rotate_byte_left(high_byte(w)) << 8) |
                                      rotate_byte_left(low_byte(w)));
}

void advance_galaxy_seed(SystemSeed& seed) {
    seed.s0 = rotate_word_bytes(seed.s0);
    seed.s1 = rotate_word_bytes(seed.s1);
    seed.s2 = rotate_word_bytes(seed.s2);
}
