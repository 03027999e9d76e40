/*
 * Checks the distance between systems and the lookups that rest on it: the local chart, the search
 * by name and the info command. The arithmetic is tested on bare values first; after that,
 * commands go through run(), which returns the printed text, against the fixture's new game.
 * plain_find and plain_local work the same rules system by system and serve as the yardstick for
 * the fast versions. Searches rely on an index of the system table, so a test that edits systems
 * must call index_galaxy before it searches.
 */
#include "galaxy/navigation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "describe/system_report.h"
#include "galaxy/galaxy_index.h"
#include "game_fixture.h"
#include "shell/text.h"

namespace {

TEST(RoundToInt, HalvesGoUp) {
    EXPECT_EQ(round_to_int(180.93), 181);
    EXPECT_EQ(round_to_int(2.5), 3);
    EXPECT_EQ(round_to_int(2.4999), 2);
    EXPECT_EQ(round_to_int(-0.5), 0);
    EXPECT_EQ(round_to_int(-1.5), -1);
    // Rounding away from zero, as std::round does, would give -3 here.
    EXPECT_EQ(round_to_int(-2.5), -2);
}

TEST(MinU16, ComparesUnsigned) {
    EXPECT_EQ(min_u16(5, 9), 5);
    EXPECT_EQ(min_u16(9, 5), 5);
    EXPECT_EQ(min_u16(0xFFFF, 1), 1);
    EXPECT_EQ(min_u16(7, 7), 7);
}

// Builds a system that is zero except for its position, which is all these distance cases set.
StarSystem at(std::uint16_t x, std::uint16_t y) {
    StarSystem s{};
    s.x = x;
    s.y = y;
    return s;
}

// Distances are in tenths of a light year. The vertical square is divided by 4 in whole numbers
// before the root: a step of 1 gives 1 / 4 = 0 and so no distance, while a step of 3 gives 9 / 4 =
// 2 and 4 * sqrt(2) = 5.66, rounded to 6.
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
        // Swapping the systems turns the sign of both differences, which must not matter for
        // unsigned coordinates.
        EXPECT_EQ(system_distance(at(c.bx, c.by), at(c.ax, c.ay)), c.distance) << "symmetric";
    }
}

TEST(DistanceSum, RulesSystemsInOrOutExactly) {
    // Coordinates end at 255, so no two systems can have a sum above 65025 + 16256 = 81281, which
    // is distance 1140.
    constexpr std::int32_t largest = 255 * 255 + 255 * 255 / 4;
    for (std::uint16_t limit : {0, 1, 4, 69, 70, 71, 666, 667, 1140}) {
        const std::int32_t within = largest_sum_within(limit);
        for (std::int32_t s = 0; s <= largest; ++s) {
            // Comparing sums with `within` must give the same verdict as comparing rounded
            // distances, for each sum up to the largest. ASSERT stops at the first mismatch
            // instead of printing thousands.
            ASSERT_EQ(distance_from_sum(s) <= limit, s <= within)
                << "limit " << limit << ", s " << s;
        }
    }
    EXPECT_EQ(largest_sum_within(70), 310);  // 4 * sqrt(310) = 70.43, 4 * sqrt(311) = 70.54
    // Sums 0 to 310 are the ones that round to a distance of 70 or less, hence 311 entries.
    ASSERT_EQ(CHART_DISTANCES.size(), 311u);
    for (std::int32_t s = 0; s <= 310; ++s) {
        EXPECT_EQ(CHART_DISTANCES[static_cast<std::size_t>(s)], distance_from_sum(s)) << s;
    }
}

using Navigation = NewGame;

TEST_F(Navigation, LocalChartFromTheStartWithAFullTank) {
    const std::string chart = run("local");
    EXPECT_TRUE(last_result);
    // Systems 7, 39, 46, 55, 129, 147 and 255, in table order, all within reach.
    const std::string expected =
        "Galaxy number 1"
        "\n *       LAVE TL:  5    Rich Agri    Dictatorship (0.0 LY)"
        "\n *     REORTE TL:  6    Poor Agri    Dictatorship (4.4 LY)"
        "\n *   RIEDQUAT TL:  4    Poor Agri         Anarchy (7.0 LY)"
        "\n *     LEESTI TL: 11     Poor Ind Corporate State (3.8 LY)"
        "\n *     ZAONCE TL: 12  Average Ind Corporate State (5.7 LY)"
        "\n *       DISO TL:  8 Average Agri       Democracy (3.6 LY)"
        "\n *     ORERVE TL:  6   Mainly Ind          Feudal (6.8 LY)";
    EXPECT_EQ(chart, expected);
}

TEST_F(Navigation, LocalChartMarksWhatTheFuelReaches) {
    // 40 is 4.0 light years: of the seven systems only LAVE (0.0), LEESTI (3.8) and DISO (3.6) get
    // the star. The others stay on the chart with a dash, because the full tank decides what is
    // listed.
    state.fuel = 40;
    const std::string chart = run("local");
    const struct {
        int index;
        const char* mark;
    } rows[] = {{7, "\n * "},   {39, "\n - "},  {46, "\n - "}, {55, "\n * "},
                {129, "\n - "}, {147, "\n * "}, {255, "\n - "}};
    std::size_t from = 0;
    for (const auto& r : rows) {
        // The expected row is put together in the same capture, the mark first and then the
        // one-line report.
        captured.out().write(r.mark);
        report_system(state, captured.out(), state.systems[r.index], true);
        const std::string line = captured.take();
        const std::size_t found = chart.find(line, from);
        ASSERT_NE(found, std::string::npos) << "system " << r.index;
        // The next search starts behind this row, so rows in the wrong order fail as well as
        // missing ones.
        from = found + line.size();
    }
}

TEST_F(Navigation, LocalAtTheFarCornerDoesNotListTheOther) {
    // Systems 26 (4,253) and 246 (227,0) are 102.6 light years apart.
    ASSERT_EQ(system_distance(state.systems[26], state.systems[246]), 1026);
    // The sum here is 223 * 223 + 253 * 253 / 4 = 65731, more than 16 bits hold. Cut to 16 bits it
    // would be 195, a distance of 56, and the far system would show up as a neighbour.
    state.current_system = 26;
    EXPECT_EQ(run("local").find(state.systems[246].name), std::string::npos);
}

TEST_F(Navigation, FindSystemTakesTheNearestMatch) {
    EXPECT_EQ(find_system(state, "LAVE"), 7);
    EXPECT_EQ(find_system(state, "lave"), 7);
    EXPECT_EQ(find_system(state, "dis"), 147);
    EXPECT_EQ(find_system(state, ""), 7);       // nothing typed: the current system
    EXPECT_EQ(find_system(state, "QQQ"), 7);    // no match: the current system
    EXPECT_EQ(find_system(state, "lave "), 7);  // the space is part of the word
    EXPECT_EQ(find_system(state, " lave"), 7);
    // Every match competes; the winner is at least as near as any other.
    const std::uint16_t le = find_system(state, "le");
    for (int i = 0; i < SYSTEM_COUNT; ++i) {
        if (is_prefix("le", state.systems[i].name)) {
            const auto d = system_distance(state.systems[7], state.systems[i]);
            const auto best = system_distance(state.systems[7], state.systems[le]);
            // At equal distance the lower index has to win, hence le <= i.
            EXPECT_TRUE(best < d || (best == d && le <= i)) << i;
        }
    }
}

TEST_F(Navigation, FindSystemTieGoesToTheLowerIndexAndTheCurrentSystemWins) {
    // Two systems sharing a position and a name prefix: the lower index wins.
    StarSystem& a = state.systems[100];
    StarSystem& b = state.systems[200];
    // Copying the whole of system 7 puts both at distance 0 from the current system, so only the
    // index can decide.
    a = state.systems[7];
    b = state.systems[7];
    std::strcpy(a.name, "ZZA");
    std::strcpy(b.name, "ZZB");
    index_galaxy(state);  // the table was written by hand
    EXPECT_EQ(find_system(state, "zz"), 100);
    state.current_system = 200;  // at the same place; 100 still comes first
    EXPECT_EQ(find_system(state, "zz"), 100);
    // System 200 is the current one, so it stays at distance 0 from itself while 100 is now 4
    // away.
    b.x = static_cast<std::uint16_t>(b.x + 1);  // now 100 is away from the current system
    index_galaxy(state);
    EXPECT_EQ(find_system(state, "zz"), 200);
}

// The rules as written, system after system, against which the fast lookups are checked.
std::uint16_t plain_find(const GameState& state, const char* word) {
    // Starting from the current system makes it the answer when nothing matches.
    std::uint16_t best = state.current_system;
    // Above the largest possible distance, 1140, so the first match is taken whatever its
    // distance.
    std::uint16_t best_distance = 9999;
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
        if (!is_prefix(word, state.systems[i].name)) continue;
        const std::uint16_t d =
            system_distance(state.systems[state.current_system], state.systems[i]);
        // Strictly less: a later system at the same distance does not replace an earlier one.
        if (d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

// Expects an empty capture on entry and leaves it empty, since each row is taken as soon as it is
// written.
std::string plain_local(GameState& state, CapturedOutput& captured) {
    std::string chart = "Galaxy number " + std::to_string(state.galaxy_number);
    for (const StarSystem& sys : state.systems) {
        const std::uint16_t d = system_distance(state.systems[state.current_system], sys);
        // The tank's size decides what is listed; the fuel in it only chooses the mark below.
        if (d > TANK_SIZE) continue;
        report_system(state, captured.out(), sys, true);
        char distance[16];
        // Tenths become light years with one decimal: 44 prints as 4.4.
        std::snprintf(distance, sizeof distance, " (%.1f LY)", d / 10.0);
        chart += (d <= state.fuel ? "\n * " : "\n - ") + captured.take() + distance;
    }
    return chart;
}

TEST_F(Navigation, FastLookupsAgreeWithThePlainRules) {
    // In ASCII, @ and ` come just before A and a, so they catch a letter check that starts one too
    // low; the mixed cases check that case is ignored.
    const char* odd_words[] = {"a", "e", "z", "q", "l@", "`a", "zz", "LA", "lA", "La", "x", "I"};
    for (int galaxy = 1; galaxy <= 8; ++galaxy) {
        for (std::uint16_t at = 0; at < SYSTEM_COUNT; at += 5) {
            state.current_system = at;
            // Runs through fuel levels from 0 to 70 as the position changes; system 75, for
            // example, gets 4.
            state.fuel = static_cast<std::uint16_t>(at % 71);
            ASSERT_EQ(run("local"), plain_local(state, captured)) << galaxy << "/" << at;
            for (const char* word : odd_words) {
                ASSERT_EQ(find_system(state, word), plain_find(state, word)) << word;
            }
            // Every prefix of a few names, from one letter to the whole name.
            for (std::uint16_t k = at; k < at + 3 && k < SYSTEM_COUNT; ++k) {
                std::string name = state.systems[k].name;
                for (std::size_t n = 1; n <= name.size(); ++n) {
                    const std::string word = name.substr(0, n);
                    ASSERT_EQ(find_system(state, word.c_str()), plain_find(state, word.c_str()))
                        << word;
                }
            }
        }
        // The next galaxy is reached by the game's own command, so its table and index are tested
        // as play leaves them.
        run("galhyp");
    }
}

TEST_F(Navigation, InfoReportsTheNamedOrTheCurrentSystem) {
    const std::string lave = run("info");
    EXPECT_TRUE(last_result);
    // rfind with position 0 can match only at the start, which makes this a test for the opening
    // text.
    EXPECT_EQ(lave.rfind("\n\nSystem:  LAVE\n", 0), 0u);
    EXPECT_EQ(run("info xyz"), lave);
    EXPECT_EQ(run("info lave "), lave);
    EXPECT_EQ(run("info  diso"), lave);  // two spaces leave a word that begins with one
    EXPECT_EQ(run("i diso").rfind("\n\nSystem:  DISO\n", 0), 0u);
}

}  // namespace
