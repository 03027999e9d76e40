// Seeding and drawing of the C library's additive generator.
#include "random/native_generator.h"

namespace {

constexpr std::int64_t MODULUS = 2147483647;  // 2^31 - 1
constexpr std::int64_t MULTIPLIER = 16807;
// MODULUS = MULTIPLIER * QUOTIENT + REMAINDER; splitting a word by QUOTIENT keeps each
// product inside 32 bits, as the library does it.
constexpr std::int64_t QUOTIENT = 127773;
constexpr std::int64_t REMAINDER = 2836;

// The library keeps its seeding words as signed 32-bit numbers: a seed of 2^31 or more starts
// out negative, and the split below divides it toward zero.
std::int32_t times_multiplier(std::int32_t word) {
    const std::int64_t hi = word / QUOTIENT;
    const std::int64_t lo = word % QUOTIENT;
    std::int64_t next = MULTIPLIER * lo - REMAINDER * hi;
    if (next < 0) next += MODULUS;
    return static_cast<std::int32_t>(next);
}

// The library throws away ten rounds of the state before the first draw.
constexpr int WARM_UP_DRAWS = 310;

}  // namespace

void NativeGenerator::seed(std::uint32_t seed) {
    if (seed == 0) seed = 1;
    auto word = static_cast<std::int32_t>(seed);
    words_[0] = seed;
    for (std::size_t i = 1; i < WORDS; ++i) {
        word = times_multiplier(word);
        words_[i] = static_cast<std::uint32_t>(word);
    }
    // Words 31..33 repeat words 0..2, which already sit at those places of the ring; the
    // first summed word is word 34.
    next_at_ = LAG;
    for (int i = 0; i < WARM_UP_DRAWS; ++i)
        next();
}

std::int32_t NativeGenerator::next() {
    // Word k = word k-31 + word k-3, modulo 2^32. Word k-31 is the one it replaces.
    const std::size_t three_back = (next_at_ + WORDS - LAG) % WORDS;
    const std::uint32_t word = words_[next_at_] + words_[three_back];
    words_[next_at_] = word;
    next_at_ = (next_at_ + 1) % WORDS;
    return static_cast<std::int32_t>(word >> 1);
}
