// The game's own linear congruential generator and the switch to the native one.
#include "random/generators.h"

void seed_random(Generators& generators, std::uint16_t seed) {
    generators.native.seed(seed);
    generators.own_generator_state = static_cast<std::uint16_t>(seed - 1u);
}

std::int32_t draw_random(Generators& generators) {
    if (generators.native_generator != 0) return generators.native.next();
    // Wraps modulo 65536; the state keeps the draw less one.
    const auto r = static_cast<std::uint16_t>(3677u * generators.own_generator_state + 3680u);
    generators.own_generator_state = static_cast<std::uint16_t>(r - 1u);
    return r;
}

std::uint8_t draw_byte(Generators& generators) {
    return static_cast<std::uint8_t>(draw_random(generators) & 0xFF);
}

bool generators_in_range(const Generators& generators) {
    return (generators.native_generator == 0 || generators.native_generator == 1) &&
           generators.native.in_range();
}
