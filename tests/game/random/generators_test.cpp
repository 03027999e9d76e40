#include "random/generators.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class GameRandom : public ::testing::Test {
  protected:
    Generators state{};
};

TEST_F(GameRandom, OwnGeneratorFromTheStartSeed) {
    seed_random(state, 12345);
    EXPECT_EQ(state.own_generator_state, 12344);
    state.native_generator = 0;
    // The first draw, worked out: 3677 * 12344 + 3680 = 45392568, modulo 65536.
    EXPECT_EQ(draw_random(state), 45392568 % 65536);
    EXPECT_EQ(state.own_generator_state, 45392568 % 65536 - 1);
    const int later_bytes[] = {219, 146, 13, 188, 79, 182, 33};
    for (int expected : later_bytes)
        EXPECT_EQ(draw_byte(state), expected);
}

TEST_F(GameRandom, SeedZeroWrapsTheState) {
    seed_random(state, 0);
    EXPECT_EQ(state.own_generator_state, 65535);
    state.native_generator = 0;
    EXPECT_EQ(draw_random(state), 3);
}

TEST_F(GameRandom, ADrawOfZeroLeavesTheStateAt65535) {
    // Find the state whose draw is 0, by the rule itself.
    state.native_generator = 0;
    for (std::uint32_t s = 0; s < 65536; ++s) {
        if ((3677u * s + 3680u) % 65536u != 0) continue;
        state.own_generator_state = static_cast<std::uint16_t>(s);
        EXPECT_EQ(draw_random(state), 0);
        EXPECT_EQ(state.own_generator_state, 65535);
        return;
    }
    FAIL() << "no state draws 0";
}

// Both generators seeded with 12345, the native one as the C library seeds its own: the two
// streams run side by side, each where the other left it.
TEST_F(GameRandom, EachGeneratorKeepsItsPlace) {
    seed_random(state, 12345);
    state.native_generator = 1;
    EXPECT_EQ(draw_byte(state), 71);
    EXPECT_EQ(draw_byte(state), 149);
    EXPECT_EQ(state.own_generator_state, 12344);
    state.native_generator = 0;
    EXPECT_EQ(draw_byte(state), 184);
    state.native_generator = 1;
    EXPECT_EQ(draw_byte(state), 237);
    state.native_generator = 0;
    EXPECT_EQ(draw_byte(state), 219);
}

TEST_F(GameRandom, OwnGeneratorRunsThroughEveryStateOnce) {
    state.native_generator = 0;
    state.own_generator_state = 0;
    std::vector<bool> seen(65536, false);
    for (int i = 0; i < 65536; ++i) {
        draw_random(state);
        ASSERT_FALSE(seen[state.own_generator_state]) << "after " << i << " draws";
        seen[state.own_generator_state] = true;
    }
    EXPECT_EQ(state.own_generator_state, 0);
}

}  // namespace
