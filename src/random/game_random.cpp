// The game's own linear congruential generator and the switch to the C library's.
#include "random/game_random.h"

#include <cstdlib>

#include "core/game_state.h"

void seed_random(GameState& state, std::uint16_t seed) {
    std::srand(seed);
    state.own_generator_state = static_cast<std::uint16_t>(seed - 1u);
}

std::int32_t draw_random(GameState& state) {
    if (state.native_generator != 0) return std::rand();
    // Wraps modulo 65536; the state keeps the draw less one.
    const auto r = static_cast<std::uint16_t>(3677u * state.own_generator_state + 3680u);
    state.own_generator_state = static_cast<std::uint16_t>(r - 1u);
    return r;
}

std::uint8_t draw_byte(GameState& state) {
    return static_cast<std::uint8_t>(draw_random(state) & 0xFF);
}
