#include "random/generators.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The place of the native generator's next word is its last field: set here as bytes copied in
// from outside would set it (the browser's planner is handed a game's generators as bytes).
NativeGenerator at_place(std::size_t place) {
    NativeGenerator g;
    std::memcpy(reinterpret_cast<unsigned char*>(&g) + sizeof g - sizeof place, &place,
                sizeof place);
    return g;
}

// The state set for a draw gives that draw next, whatever the draw: the planner sets the own
// generator so to make an arrival find a chosen market.
TEST_F(GameRandom, AStateForEveryDraw) {
    select_own_generator(state);
    for (std::uint32_t draw = 0; draw < 65536; ++draw) {
        state.own_generator_state = own_state_drawing(static_cast<std::uint16_t>(draw));
        ASSERT_EQ(draw_random(state), static_cast<std::int32_t>(draw));
    }
    // Worked by hand: 3677 * 12344 + 3680 = 45392568 = 41656 modulo 65536.
    EXPECT_EQ(own_state_drawing(41656), 12344);
}

// rand switches between the two; the planner selects one outright.
TEST_F(GameRandom, TheChoiceOfGenerator) {
    select_native_generator(state);
    EXPECT_FALSE(own_generator_selected(state));
    switch_generator(state);
    EXPECT_TRUE(own_generator_selected(state));
    EXPECT_EQ(state.native_generator, 0);
    switch_generator(state);
    EXPECT_EQ(state.native_generator, 1);
    select_own_generator(state);
    EXPECT_TRUE(own_generator_selected(state));
}

TEST(GeneratorsInRange, TheChoiceAndTheNativeGeneratorsPlace) {
    // Seeded with 1 (as before any srand), the native generator has summed 310 words after
    // the first three: its next goes at (3 + 310) mod 31 = 3. Put there by its bytes, it draws
    // on as it did; put one further, it draws another word, so the bytes are the place.
    EXPECT_EQ(at_place(3).next(), NativeGenerator().next());
    EXPECT_NE(at_place(4).next(), NativeGenerator().next());
    struct Case {
        std::int16_t choice;
        std::size_t place;
        bool in_range;
    };
    // The ring has 31 words, 0 to 30; a game chooses 1 (the native one) or 0 (our own), and
    // the native generator it does not draw from may be drawn from after `rand`.
    for (const Case& c : {Case{1, 3, true}, Case{0, 3, true}, Case{1, 0, true}, Case{1, 30, true},
                          Case{1, 31, false}, Case{0, 31, false}, Case{1, SIZE_MAX, false},
                          Case{2, 3, false}, Case{-1, 3, false}}) {
        Generators g{};
        g.native_generator = c.choice;
        g.native = at_place(c.place);
        EXPECT_EQ(generators_in_range(g), c.in_range) << c.choice << " at " << c.place;
        EXPECT_EQ(g.native.in_range(), c.place < 31) << c.place;
    }
    // Every place a generator reaches by drawing is in range.
    NativeGenerator drawn;
    for (int i = 0; i < 62; ++i) {
        drawn.next();
        EXPECT_TRUE(drawn.in_range());
    }
}

}  // namespace
