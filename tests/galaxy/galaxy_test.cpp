#include "galaxy/galaxy.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>

#include "shell/game_state.h"

namespace {

SystemSeed seed_after_steps(int steps) {
    SystemSeed seed = BASE_SEED;
    for (int i = 0; i < steps; ++i)
        step_seed(seed);
    return seed;
}

TEST(GenerateSystem, KnownSystemsOfGalaxyOneFieldByField) {
    const struct {
        int steps;  // from the base seed: four a system
        std::uint16_t x, y, economy, government, tech_level, population, turnover, radius;
        DescSeed desc_seed;
        const char* name;
    } cases[] = {
        // System 0: long name of four pairs, TI BE DI ED.
        {0, 2, 90, 2, 1, 8, 36, 8 * 5 * 36 * 8, 256 * 18 + 2, {0x48, 0x02, 0x53, 0xB7}, "TIBEDIED"},
        // System 7, the start: short name whose third pair is the two full stops.
        {28, 20, 173, 5, 3, 4, 25, 5 * 7 * 25 * 8, 256 * 16 + 20, {0x9C, 0x14, 0x1D, 0x15}, "LAVE"},
    };
    for (const auto& c : cases) {
        SystemSeed seed = seed_after_steps(c.steps);
        const StarSystem sys = generate_system(seed);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sys.x, c.x);
        EXPECT_EQ(sys.y, c.y);
        EXPECT_EQ(sys.economy, c.economy);
        EXPECT_EQ(sys.government, c.government);
        EXPECT_EQ(sys.tech_level, c.tech_level);
        EXPECT_EQ(sys.population, c.population);
        EXPECT_EQ(sys.turnover, c.turnover);
        EXPECT_EQ(sys.radius, c.radius);
        EXPECT_EQ(sys.desc_seed.r0, c.desc_seed.r0);
        EXPECT_EQ(sys.desc_seed.r1, c.desc_seed.r1);
        EXPECT_EQ(sys.desc_seed.r2, c.desc_seed.r2);
        EXPECT_EQ(sys.desc_seed.r3, c.desc_seed.r3);
        EXPECT_STREQ(sys.name, c.name);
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

class Galaxies : public ::testing::Test {
  protected:
    std::unique_ptr<GameState> a = std::make_unique<GameState>();
    std::unique_ptr<GameState> b = std::make_unique<GameState>();
    bool same_systems() const {
        return std::memcmp(a->systems, b->systems, sizeof a->systems) == 0;
    }
};

TEST_F(Galaxies, GalaxyZeroOneAndNineAreGalaxyOne) {
    generate_galaxy(*a, 1);
    generate_galaxy(*b, 0);
    EXPECT_TRUE(same_systems());
    generate_galaxy(*b, 9);
    EXPECT_TRUE(same_systems());
    EXPECT_STREQ(a->systems[7].name, "LAVE");
}

TEST_F(Galaxies, GalaxyNPlusEightIsGalaxyN) {
    for (std::uint16_t n = 1; n <= 8; ++n) {
        generate_galaxy(*a, n);
        generate_galaxy(*b, static_cast<std::uint16_t>(n + 8));
        EXPECT_TRUE(same_systems()) << n;
        generate_galaxy(*b, static_cast<std::uint16_t>(n % 8 + 1));
        EXPECT_FALSE(same_systems()) << n;
    }
}

TEST_F(Galaxies, EachGalaxyIsItsSeedsBuiltAtRunTime) {
    SystemSeed galaxy_seed = BASE_SEED;
    for (std::uint16_t n = 1; n <= 8; ++n) {
        generate_galaxy(*a, n);
        SystemSeed seed = galaxy_seed;
        for (int i = 0; i < SYSTEM_COUNT; ++i) {
            const StarSystem sys = generate_system(seed);
            ASSERT_EQ(std::memcmp(&sys, &a->systems[i], sizeof sys), 0) << n << "/" << i;
        }
        // The index is what index_galaxy derives from the table.
        *b = *a;
        index_galaxy(*b);
        EXPECT_EQ(std::memcmp(&a->galaxy_index, &b->galaxy_index, sizeof a->galaxy_index), 0) << n;
        advance_galaxy_seed(galaxy_seed);
    }
}

TEST_F(Galaxies, EverySystemStaysWithinItsFieldRanges) {
    for (std::uint16_t n = 1; n <= 8; ++n) {
        generate_galaxy(*a, n);
        for (const StarSystem& s : a->systems) {
            EXPECT_LE(s.x, 255);
            EXPECT_LE(s.y, 255);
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
