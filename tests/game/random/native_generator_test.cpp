// The native generator draws what the C library's srand()/rand() would, on every build.
#include "random/native_generator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<std::int32_t> draws(NativeGenerator& generator, std::size_t count) {
    std::vector<std::int32_t> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(generator.next());
    return out;
}

std::vector<std::int32_t> draws_after_seed(std::uint32_t seed, std::size_t count) {
    NativeGenerator generator;
    generator.seed(seed);
    return draws(generator, count);
}

// Enough to pass through the ring of 31 words several times.
constexpr std::size_t RUN = 200;

TEST(NativeGenerator, StartSeedGivesTheKnownBytes) {
    NativeGenerator generator;
    generator.seed(12345);
    const int expected[] = {71, 149, 237, 59, 97, 208, 193, 206};
    for (int byte : expected)
        EXPECT_EQ(generator.next() & 0xFF, byte);
}

TEST(NativeGenerator, SeedZeroPlaysAsOne) {
    EXPECT_EQ(draws_after_seed(0, RUN), draws_after_seed(1, RUN));
}

TEST(NativeGenerator, UnseededPlaysAsSeedOne) {
    NativeGenerator unseeded;
    EXPECT_EQ(draws(unseeded, RUN), draws_after_seed(1, RUN));
}

TEST(NativeGenerator, ReseedingStartsOver) {
    NativeGenerator generator;
    generator.seed(12345);
    draws(generator, 45);  // leave the ring part-way round
    generator.seed(12345);
    EXPECT_EQ(draws(generator, RUN), draws_after_seed(12345, RUN));
    draws(generator, 7);
    generator.seed(999);
    EXPECT_EQ(draws(generator, RUN), draws_after_seed(999, RUN));
}

TEST(NativeGenerator, CopyCarriesOnAlikeAndApart) {
    NativeGenerator original;
    original.seed(12345);
    draws(original, 50);
    NativeGenerator copy = original;
    // Drawing from the copy first must leave the original where it was.
    const auto from_copy = draws(copy, RUN);
    EXPECT_EQ(draws(original, RUN), from_copy);
}

// The recurrence spelled out word by word, as a second reading of the same rule: plain
// modulo arithmetic and one long array instead of the ring. It runs on every build, where
// the comparison with the C library below may not.
std::vector<std::int32_t> by_the_recurrence(std::uint32_t seed, std::size_t count) {
    constexpr std::int64_t modulus = 2147483647;
    constexpr std::size_t discarded = 310;
    std::vector<std::uint32_t> r(34 + discarded + count);
    r[0] = seed == 0 ? 1 : seed;
    // The words are signed: a seed of 2^31 or more counts as negative. Word 1 for 12345:
    // 16807 * 12345 = 207482415, below the modulus, so it stays as it is.
    std::int64_t word = static_cast<std::int32_t>(r[0]);
    for (std::size_t i = 1; i <= 30; ++i) {
        word = ((16807 * word) % modulus + modulus) % modulus;
        r[i] = static_cast<std::uint32_t>(word);
    }
    for (std::size_t i = 31; i <= 33; ++i)
        r[i] = r[i - 31];
    std::vector<std::int32_t> out;
    for (std::size_t k = 34; k < r.size(); ++k) {
        r[k] = r[k - 31] + r[k - 3];
        if (k >= 34 + discarded) out.push_back(static_cast<std::int32_t>(r[k] >> 1));
    }
    return out;
}

class NativeGeneratorSeeds : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(NativeGeneratorSeeds, FollowsTheRecurrence) {
    EXPECT_EQ(draws_after_seed(GetParam(), 2000), by_the_recurrence(GetParam(), 2000));
}

// A long run: a fault in the ring's wrap or in the carry of the sums would show within it.
TEST_P(NativeGeneratorSeeds, MatchesTheCLibrary) {
#ifdef __GLIBC__
    constexpr std::uint32_t kDraws = 10'000'000;
    NativeGenerator generator;
    generator.seed(GetParam());
    std::srand(GetParam());
    for (std::uint32_t i = 0; i < kDraws; ++i) {
        const std::int32_t ours = generator.next();
        const int library = std::rand();
        if (ours != library) FAIL() << "draw " << i << ": " << ours << " against " << library;
    }
#else
    GTEST_SKIP() << "the C library here is not glibc; its rand() plays another generator";
#endif
}

// 0 plays as 1; 2147483648 is the first seed read as negative; 4294967295 is -1.
INSTANTIATE_TEST_SUITE_P(AcrossTheSeedRange, NativeGeneratorSeeds,
                         ::testing::Values(0u, 1u, 12345u, 65535u, 2147483647u, 2147483648u,
                                           4294967295u));

}  // namespace
