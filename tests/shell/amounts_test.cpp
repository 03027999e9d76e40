/*
 * Checks that an integer amount of -1 wraps to 65535.
 */
#include "shell/amounts.h"
#include <gtest/gtest.h>
TEST(Amounts, Placeholder) { EXPECT_EQ(read_integer_amount("-1"), 65535); }
