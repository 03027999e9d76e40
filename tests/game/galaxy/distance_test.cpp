#include "galaxy/distance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "galaxy/galaxy.h"
#include "io/words.h"

namespace {

StarSystem at(std::uint16_t x, std::uint16_t y) {
    StarSystem s{};
    s.x = x;
    s.y = y;
    return s;
}

TEST(SystemDistance, VerticalCountsHalf) {
    const struct {
        std::uint16_t ax, ay, bx, by, distance;
    } cases[] = {
        {2, 90, 20, 173, 181},  // 4 * sqrt(18 * 18 + 83 * 83 / 4) = 180.93
        {0, 0, 0, 0, 0},        {0, 0, 0, 1, 0},   {0, 0, 0, 2, 4},       {0, 0, 0, 3, 6},
        {0, 0, 1, 0, 4},        {0, 0, 3, 4, 14},  {0, 0, 17, 0, 68},     {0, 0, 0, 35, 70},
        {0, 0, 0, 36, 72},      {0, 0, 18, 0, 72}, {0, 0, 255, 46, 1024}, {0, 0, 255, 255, 1140},
        {4, 253, 227, 0, 1026},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(system_distance(at(c.ax, c.ay), at(c.bx, c.by)), c.distance)
            << c.ax << "," << c.ay << " to " << c.bx << "," << c.by;
        EXPECT_EQ(system_distance(at(c.bx, c.by), at(c.ax, c.ay)), c.distance) << "symmetric";
    }
}

TEST(DistanceSum, DecidesEveryLimitExactly) {
    constexpr std::int32_t largest = 255 * 255 + 255 * 255 / 4;
    for (std::uint16_t limit : {0, 1, 4, 69, 70, 71, 666, 667, 1140}) {
        const std::int32_t within = largest_sum_within(limit);
        for (std::int32_t s = 0; s <= largest; ++s) {
            ASSERT_EQ(distance_from_sum(s) <= limit, s <= within)
                << "limit " << limit << ", s " << s;
        }
    }
    EXPECT_EQ(largest_sum_within(70), 310);  // 4 * sqrt(310) = 70.43, 4 * sqrt(311) = 70.54
}

// The distance rule is floor(4 * sqrt(s) + 0.5) in double precision; the game works it in
// integers. The two agree on every sum two systems can have, and on the whole square root
// either side of every square up to there.
TEST(DistanceSum, TheIntegersGiveTheSquareRootsDistance) {
    constexpr std::int32_t largest = 255 * 255 + 255 * 255 / 4;
    for (std::int32_t s = 0; s <= largest; ++s) {
        ASSERT_EQ(distance_from_sum(s), std::floor(4.0 * std::sqrt(static_cast<double>(s)) + 0.5))
            << s;
    }
    for (std::uint32_t r = 1; r * r <= 64u * largest; ++r) {
        ASSERT_EQ(whole_square_root(r * r), r);
        ASSERT_EQ(whole_square_root(r * r - 1), r - 1);
    }
    static_assert(distance_from_sum(0) == 0 && distance_from_sum(310) == 70);
}

// The box around a tank's range: every system inside the range lies inside the box, and
// one step more on either axis alone is out of range.
TEST(DistanceSum, TheBoxHoldsTheRangeExactly) {
    constexpr std::int32_t range = largest_sum_within(70);
    EXPECT_EQ(largest_step_within(range, 1), 17);  // 17 * 17 = 289, 18 * 18 = 324
    EXPECT_EQ(largest_step_within(range, 4), 35);  // 35 * 35 / 4 = 306, 36 * 36 / 4 = 324
    EXPECT_EQ(largest_step_within(0, 1), 0);
    EXPECT_EQ(largest_step_within(0, 4), 1);  // 1 * 1 / 4 is 0
}

TEST(FindSystem, TakesTheNearestMatch) {
    const Galaxy& galaxy = generate_galaxy(1);
    EXPECT_EQ(find_system(galaxy, 7, "LAVE"), 7);
    EXPECT_EQ(find_system(galaxy, 7, "lave"), 7);
    EXPECT_EQ(find_system(galaxy, 7, "dis"), 147);
    EXPECT_EQ(find_system(galaxy, 7, ""), 7);       // nothing typed: the current system
    EXPECT_EQ(find_system(galaxy, 7, "QQQ"), 7);    // no match: the current system
    EXPECT_EQ(find_system(galaxy, 7, "lave "), 7);  // the space is part of the word
    EXPECT_EQ(find_system(galaxy, 7, " lave"), 7);
    EXPECT_EQ(find_system(galaxy, 147, "QQQ"), 147);
    // Every match competes; the winner is at least as near as any other.
    const std::uint16_t le = find_system(galaxy, 7, "le");
    for (int i = 0; i < SYSTEM_COUNT; ++i) {
        if (is_prefix("le", galaxy.systems[i].name)) {
            const auto d = system_distance(galaxy.systems[7], galaxy.systems[i]);
            const auto best = system_distance(galaxy.systems[7], galaxy.systems[le]);
            EXPECT_TRUE(best < d || (best == d && le <= i)) << i;
        }
    }
}

TEST(FindSystem, TieGoesToTheLowerIndexAndTheCurrentSystemWins) {
    // Two systems sharing a position and a name prefix: the lower index wins.
    Galaxy galaxy = generate_galaxy(1);
    StarSystem& a = galaxy.systems[100];
    StarSystem& b = galaxy.systems[200];
    a = galaxy.systems[7];
    b = galaxy.systems[7];
    std::strcpy(a.name, "ZZA");
    std::strcpy(b.name, "ZZB");
    build_index(galaxy.index, galaxy.systems);  // the table was written by hand
    EXPECT_EQ(find_system(galaxy, 7, "zz"), 100);
    // At the same place; 100 still comes first.
    EXPECT_EQ(find_system(galaxy, 200, "zz"), 100);
    b.x = static_cast<std::uint16_t>(b.x + 1);  // now 100 is away from the current system
    build_index(galaxy.index, galaxy.systems);
    EXPECT_EQ(find_system(galaxy, 200, "zz"), 200);
}

// The lookup without an index: every system in table order, the distance rule and the
// prefix match, the first of the nearest kept.
std::uint16_t plain_find(const Galaxy& galaxy, std::uint16_t current, const char* word) {
    std::uint16_t best = current;
    std::uint16_t best_distance = 9999;
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
        if (!is_prefix(word, galaxy.systems[i].name)) continue;
        const std::uint16_t d = system_distance(galaxy.systems[current], galaxy.systems[i]);
        if (d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

// Every galaxy, from every fifth system, words of every kind: the same answers.
TEST(FindSystem, AgreesWithTheLookupWithoutAnIndex) {
    const char* odd_words[] = {"a",  "e", "z", "q", "l@", "`a",   "zz",  "LA",  "lA",
                               "La", "x", "I", "?", "1",  "\xC0", "le?", "lav", "LAVEX"};
    for (std::uint16_t number = 1; number <= GALAXY_COUNT; ++number) {
        const Galaxy& galaxy = generate_galaxy(number);
        for (std::uint16_t at = 0; at < SYSTEM_COUNT; at += 5) {
            for (const char* word : odd_words) {
                ASSERT_EQ(find_system(galaxy, at, word), plain_find(galaxy, at, word)) << word;
            }
            // Every prefix of a few names, from one letter to the whole name, in both cases.
            for (std::uint16_t k = at; k < at + 3 && k < SYSTEM_COUNT; ++k) {
                std::string name = galaxy.systems[k].name;
                for (std::size_t n = 1; n <= name.size(); ++n) {
                    std::string word = name.substr(0, n);
                    ASSERT_EQ(find_system(galaxy, at, word.c_str()),
                              plain_find(galaxy, at, word.c_str()))
                        << word;
                    for (char& c : word)
                        c = lower_char(c);
                    ASSERT_EQ(find_system(galaxy, at, word.c_str()),
                              plain_find(galaxy, at, word.c_str()))
                        << word;
                }
            }
        }
    }
}

}  // namespace
