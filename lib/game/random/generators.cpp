// The game's own linear congruential generator and the switch to the native one.
#include "random/generators.h"

void seed_random(Generators& generators, std::uint16_t seed) {
    generators.native.seed(seed);
    generators.own_generator_state = static_cast<std::uint16_t>(seed - 1u);
}

std::int32_t draw_random(Generators& generators) {
    if (generators.native_generator != 0) return generators.native.next();
    // Wraps modulo 65536; the state keeps the draw less one.
    const auto r =
        static_cast<std::uint16_t>(OWN_MULTIPLIER * generators.own_generator_state + OWN_INCREMENT);
    generators.own_generator_state = static_cast<std::uint16_t>(r - 1u);
    return r;
}

namespace {

// The multiplier's inverse modulo 65536: Newton's steps double the bits that agree.
constexpr std::uint16_t inverse_of_multiplier() {
    std::uint32_t x = OWN_MULTIPLIER;
    for (int i = 0; i < 4; ++i)
        x = (x * (2u - OWN_MULTIPLIER * x)) & 0xFFFFu;
    return static_cast<std::uint16_t>(x);
}
static_assert(static_cast<std::uint16_t>(OWN_MULTIPLIER * inverse_of_multiplier()) == 1);

}  // namespace

std::uint16_t own_state_drawing(std::uint16_t draw) {
    // draw = M * state + I, so state = (draw - I) / M, all modulo 65536.
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(draw - OWN_INCREMENT) *
                                      std::uint32_t{inverse_of_multiplier()});
}

void switch_generator(Generators& generators) {
    generators.native_generator = generators.native_generator != 0 ? 0 : 1;
}

void select_native_generator(Generators& generators) {
    generators.native_generator = 1;
}

void select_own_generator(Generators& generators) {
    generators.native_generator = 0;
}

bool own_generator_selected(const Generators& generators) {
    return generators.native_generator == 0;
}

std::uint8_t draw_byte(Generators& generators) {
    return static_cast<std::uint8_t>(draw_random(generators) & 0xFF);
}

bool generators_in_range(const Generators& generators) {
    return (generators.native_generator == 0 || generators.native_generator == 1) &&
           generators.native.in_range();
}
