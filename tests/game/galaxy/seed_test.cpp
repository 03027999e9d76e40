/*
 * Checks the seed arithmetic by single operations first, then by the galaxy step built from them.
 * That step rotates each byte of all three words left by one bit, so eight calls restore the seed.
 */
#include "galaxy/seed.h"

#include <gtest/gtest.h>

namespace {

bool same(const SystemSeed& a, const SystemSeed& b) {
    return a.s0 == b.s0 && a.s1 == b.s1 && a.s2 == b.s2;
}

TEST(StepSeed, ShiftsAndSumsModulo65536) {
    SystemSeed seed = BASE_SEED;
    step_seed(seed);
    EXPECT_EQ(seed.s0, 0x0248);
    EXPECT_EQ(seed.s1, 0xB753);
    // s0 and s1 take the old s1 and s2, and s2 the sum of all three old words: 0x113E5, kept as
    // 0x13E5.
    EXPECT_EQ(seed.s2, (0x5A4A + 0x0248 + 0xB753) % 65536);
}

TEST(RotateByteLeft, TopBitComesRound) {
    EXPECT_EQ(rotate_byte_left(0xB7), 0x6F);
    EXPECT_EQ(rotate_byte_left(0x80), 0x01);
    EXPECT_EQ(rotate_byte_left(0x01), 0x02);
    EXPECT_EQ(rotate_byte_left(0xFF), 0xFF);
    EXPECT_EQ(rotate_byte_left(0x00), 0x00);
}

TEST(RotateWordBytes, BytesRotateSeparately) {
    EXPECT_EQ(rotate_word_bytes(0xB753), 0x6FA6);
    EXPECT_EQ(rotate_word_bytes(0x8001), 0x0102);
    EXPECT_EQ(rotate_word_bytes(0x0080), 0x0001);  // no bit crosses into the high byte
}

TEST(AdvanceGalaxySeed, EightStepsComeBackRound) {
    SystemSeed seed = BASE_SEED;
    advance_galaxy_seed(seed);
    EXPECT_TRUE(same(
        seed, {rotate_word_bytes(0x5A4A), rotate_word_bytes(0x0248), rotate_word_bytes(0xB753)}));
    // Comparing before each further call proves that no count from one to seven restores the seed.
    for (int i = 0; i < 7; ++i) {
        EXPECT_FALSE(same(seed, BASE_SEED)) << i;
        advance_galaxy_seed(seed);
    }
    EXPECT_TRUE(same(seed, BASE_SEED));
}

}  // namespace
