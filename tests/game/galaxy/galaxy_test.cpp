#include "galaxy/galaxy.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <vector>

namespace {

SystemSeed seed_after_steps(int steps) {
    SystemSeed seed = BASE_SEED;
    for (int i = 0; i < steps; ++i)
        step_seed(seed);
    return seed;
}

// A system's every field, written out.
struct KnownSystem {
    std::uint16_t x, y, economy, government, tech_level, population, turnover, radius;
    DescSeed desc_seed;
    const char* name;
};

void expect_fields(const StarSystem& sys, const KnownSystem& known) {
    SCOPED_TRACE(known.name);
    EXPECT_EQ(sys.x, known.x);
    EXPECT_EQ(sys.y, known.y);
    EXPECT_EQ(sys.economy, known.economy);
    EXPECT_EQ(sys.government, known.government);
    EXPECT_EQ(sys.tech_level, known.tech_level);
    EXPECT_EQ(sys.population, known.population);
    EXPECT_EQ(sys.turnover, known.turnover);
    EXPECT_EQ(sys.radius, known.radius);
    EXPECT_EQ(sys.desc_seed.r0, known.desc_seed.r0);
    EXPECT_EQ(sys.desc_seed.r1, known.desc_seed.r1);
    EXPECT_EQ(sys.desc_seed.r2, known.desc_seed.r2);
    EXPECT_EQ(sys.desc_seed.r3, known.desc_seed.r3);
    EXPECT_STREQ(sys.name, known.name);
}

TEST(GenerateSystem, KnownSystemsOfGalaxyOneFieldByField) {
    const struct {
        int steps;  // from the base seed: four a system
        KnownSystem known;
    } cases[] = {
        // System 0: long name of four pairs, TI BE DI ED. Turnover (2 ^ 7 + 3) * (1 + 4) *
        // 36 * 8 = 8 * 5 * 288 = 11520; radius 256 * (7 + 11) + 2 = 4610.
        {0, {2, 90, 2, 1, 8, 36, 11520, 4610, {0x48, 0x02, 0x53, 0xB7}, "TIBEDIED"}},
        // System 7, the start: short name whose third pair is the two full stops. Turnover
        // (5 ^ 7 + 3) * (3 + 4) * 25 * 8 = 5 * 7 * 200 = 7000; radius 256 * (5 + 11) + 20 = 4116.
        {28, {20, 173, 5, 3, 4, 25, 7000, 4116, {0x9C, 0x14, 0x1D, 0x15}, "LAVE"}},
    };
    for (const auto& c : cases) {
        SystemSeed seed = seed_after_steps(c.steps);
        expect_fields(generate_system(seed), c.known);
        // The seed is left four steps on, at the next system's seed.
        const SystemSeed next = seed_after_steps(c.steps + 4);
        EXPECT_EQ(seed.s0, next.s0);
        EXPECT_EQ(seed.s1, next.s1);
        EXPECT_EQ(seed.s2, next.s2);
    }
}

TEST(GenerateSystem, PoorGovernmentsForceTheEconomyBit) {
    // s0's high byte carries the economy bits (5 here), s1 bits 3..5 the government.
    const struct {
        std::uint16_t government;
        std::uint16_t economy;
    } cases[] = {{0, 7}, {1, 7}, {2, 5}, {7, 5}};
    for (const auto& c : cases) {
        SystemSeed seed = {0x0500, static_cast<std::uint16_t>(c.government << 3), 0};
        EXPECT_EQ(generate_system(seed).economy, c.economy) << "government " << c.government;
    }
}

TEST(GenerateSystem, NamePairsAndFullStops) {
    // Pair indices come from bits 8..12 of s2 at each step; these seeds pick 15 ("A.") twice.
    SystemSeed seed = {0x0000, 0x0000, 0x0F00};
    // Steps: (0,0,F00) -> (0,F00,F00) -> (F00,F00,1E00) -> (F00,1E00,3C00): pairs 15,15,30,28.
    StarSystem sys = generate_system(seed);
    EXPECT_STREQ(sys.name, "AARI");   // short: A. A. RI, full stops removed
    seed = {0x0040, 0x0000, 0x0F00};  // bit 6 of s0: long name
    // (40,0,F00) -> (0,F00,F40) -> (F00,F40,1E40) -> (F40,1E40,3C80): pairs 15,15,30,28.
    sys = generate_system(seed);
    EXPECT_STREQ(sys.name, "AARITE");
}

bool same_systems(const Galaxy& a, const Galaxy& b) {
    return std::memcmp(a.systems, b.systems, sizeof a.systems) == 0;
}

TEST(Galaxies, GalaxyZeroOneAndNineAreGalaxyOne) {
    const Galaxy& a = generate_galaxy(1);
    EXPECT_TRUE(same_systems(a, generate_galaxy(0)));
    EXPECT_TRUE(same_systems(a, generate_galaxy(9)));
    EXPECT_STREQ(a.systems[7].name, "LAVE");
}

TEST(Galaxies, GalaxyNPlusEightIsGalaxyN) {
    for (std::uint16_t n = 1; n <= 8; ++n) {
        const Galaxy& a = generate_galaxy(n);
        EXPECT_TRUE(same_systems(a, generate_galaxy(static_cast<std::uint16_t>(n + 8)))) << n;
        EXPECT_FALSE(same_systems(a, generate_galaxy(static_cast<std::uint16_t>(n % 8 + 1)))) << n;
    }
}

TEST(Galaxies, EachGalaxyIsItsSeedsBuiltAtRunTime) {
    SystemSeed galaxy_seed = BASE_SEED;
    for (std::uint16_t n = 1; n <= 8; ++n) {
        const Galaxy& a = generate_galaxy(n);
        SystemSeed seed = galaxy_seed;
        for (int i = 0; i < SYSTEM_COUNT; ++i) {
            const StarSystem sys = generate_system(seed);
            ASSERT_EQ(std::memcmp(&sys, &a.systems[i], sizeof sys), 0) << n << "/" << i;
        }
        advance_galaxy_seed(galaxy_seed);
    }
}

// The first system of each galaxy after the first, field by field: the galaxy seed is the
// base seed with every byte rotated left once a galaxy.
// The turnover is ((economy ^ 7) + 3) * (government + 4) * population * 8, the radius
// 256 * (bits 8..11 of s2 + 11) + x: for AUSIS (4 ^ 7 + 3) * (2 + 4) * 23 * 8 = 6624 and
// 256 * (15 + 11) + 4 = 6660, and so on down the rows.
TEST(Galaxies, KnownFirstSystemOfEveryOtherGalaxy) {
    const struct {
        std::uint16_t galaxy;
        KnownSystem known;
    } cases[] = {
        // Seed 0xB494 0x0490 0x6FA6: x and y are the high bytes of s1 and s0. One system
        // a line:
        // clang-format off
        {2, {4, 180, 4, 2, 4, 23, 6624, 6660, {0x90, 0x04, 0xA6, 0x6F}, "AUSIS"}},
        {3, {8, 105, 1, 4, 8, 38, 21888, 6408, {0x21, 0x08, 0x4D, 0xDE}, "RIAVE"}},
        {4, {16, 210, 2, 0, 5, 23, 5888, 6160, {0x42, 0x10, 0x9A, 0xBD}, "ISREMA"}},
        {5, {32, 165, 7, 0, 0, 8, 768, 5664, {0x84, 0x20, 0x35, 0x7B}, "ANLEIS"}},
        {6, {64, 75, 3, 1, 5, 25, 7000, 4416, {0x09, 0x40, 0x6A, 0xF6}, "VELEEDER"}},
        {7, {128, 150, 6, 2, 2, 17, 3264, 6272, {0x12, 0x80, 0xD4, 0xED}, "DIZAEN"}},
        {8, {1, 45, 5, 4, 5, 30, 9600, 5633, {0x24, 0x01, 0xA9, 0xDB}, "ANESBI"}},
        // clang-format on
    };
    for (const auto& c : cases) {
        expect_fields(generate_galaxy(c.galaxy).systems[0], c.known);
    }
}

// What the chart and the lookup read instead of the table says the same as the table.
TEST(Galaxies, TheIndexDescribesItsGalaxy) {
    for (std::uint16_t n = 1; n <= 8; ++n) {
        const Galaxy& a = generate_galaxy(n);
        const GalaxyIndex& index = a.index;
        for (int i = 0; i < SYSTEM_COUNT; ++i) {
            const StarSystem& sys = a.systems[i];
            ASSERT_EQ(index.x[i], sys.x) << n << "/" << i;
            ASSERT_EQ(index.y[i], sys.y) << n << "/" << i;
            ASSERT_EQ(index.name_start[i], sys.name[0] | sys.name[1] << 8) << n << "/" << i;
        }
        // Each letter's systems, in table order, and no others.
        for (int bucket = 0; bucket < GalaxyIndex::BUCKETS; ++bucket) {
            std::vector<int> expected;
            for (int i = 0; i < SYSTEM_COUNT; ++i) {
                const char first = a.systems[i].name[0];
                const bool in = bucket < 26 ? first == 'A' + bucket : !std::isupper(first);
                if (in) expected.push_back(i);
            }
            const std::vector<int> listed(index.by_letter + index.letter_start[bucket],
                                          index.by_letter + index.letter_start[bucket + 1]);
            ASSERT_EQ(listed, expected) << n << ", bucket " << bucket;
        }
        ASSERT_EQ(index.letter_start[GalaxyIndex::BUCKETS], SYSTEM_COUNT);
    }
}

TEST(Galaxies, EverySystemStaysWithinItsFieldRanges) {
    for (std::uint16_t n = 1; n <= 8; ++n) {
        for (const StarSystem& s : generate_galaxy(n).systems) {
            EXPECT_LE(s.economy, 7);
            EXPECT_LE(s.government, 7);
            EXPECT_LE(s.tech_level, 14);
            EXPECT_GE(s.population, 8);
            EXPECT_LE(s.population, 64);
            EXPECT_GE(s.turnover, 3 * 4 * 8 * 8);
            EXPECT_LE(s.turnover, 10 * 11 * 64 * 8);
            EXPECT_GE(s.radius, 256 * 11);
            EXPECT_LE(s.radius, 256 * 26 + 255);
            const std::size_t length = std::strlen(s.name);
            EXPECT_GE(length, 2u);
            EXPECT_LE(length, 8u);
            for (std::size_t k = 0; k < length; ++k)
                EXPECT_TRUE(std::isupper(s.name[k])) << s.name;
        }
    }
}

}  // namespace
