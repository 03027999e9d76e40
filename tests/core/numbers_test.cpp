/*
 * Checks that round_to_int sends halves towards positive infinity, so -2.5 gives -2, and that
 * min_u16 compares without sign.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>

namespace {

TEST(RoundToInt, HalvesGoUp) {
    EXPECT_EQ(round_to_int(180.93), 181);
    EXPECT_EQ(round_to_int(2.5), 3);
    EXPECT_EQ(round_to_int(2.4999), 2);
    EXPECT_EQ(round_to_int(-0.5), 0);
    EXPECT_EQ(round_to_int(-1.5), -1);
    EXPECT_EQ(round_to_int(-2.5), -2);
}

TEST(MinU16, ComparesUnsigned) {
    EXPECT_EQ(min_u16(5, 9), 5);
    EXPECT_EQ(min_u16(9, 5), 5);
    // Read as a signed 16-bit value, 0xFFFF would be -1 and win.
    EXPECT_EQ(min_u16(0xFFFF, 1), 1);
    EXPECT_EQ(min_u16(7, 7), 7);
}

}  // namespace
