#include "navigation/charts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "describe/system_report.h"
#include "galaxy/distance.h"
#include "support/expected_texts.h"
#include "support/game_fixture.h"

namespace {

using Charts = NewGame;

// Systems 7, 39, 46, 55, 129, 147 and 255 of galaxy 1, in table order, with the mark that
// a tank of `fuel` tenths gives each: '*' within reach, '-' beyond it.
std::string chart_from_the_start(const char marks[7]) {
    const char* lines[7] = {
        "      LAVE TL:  5    Rich Agri    Dictatorship (0.0 LY)",
        "    REORTE TL:  6    Poor Agri    Dictatorship (4.4 LY)",
        "  RIEDQUAT TL:  4    Poor Agri         Anarchy (7.0 LY)",
        "    LEESTI TL: 11     Poor Ind Corporate State (3.8 LY)",
        "    ZAONCE TL: 12  Average Ind Corporate State (5.7 LY)",
        "      DISO TL:  8 Average Agri       Democracy (3.6 LY)",
        "    ORERVE TL:  6   Mainly Ind          Feudal (6.8 LY)",
    };
    std::string chart = "Galaxy number 1";
    for (int i = 0; i < 7; ++i)
        chart += std::string("\n ") + marks[i] + " " + lines[i];
    return chart;
}

TEST_F(Charts, LocalMarksWhatTheFuelReaches) {
    const struct {
        std::uint16_t fuel;
        const char* marks;
    } cases[] = {
        {70, "*******"},                   // a full tank reaches the edge of the chart, 7.0 LY
        {69, "**-****"}, {40, "*--*-*-"},  // 4.0 LY: LAVE, LEESTI at 3.8 and DISO at 3.6
        {38, "*--*-*-"},                   // exactly LEESTI's distance: in reach
        {37, "*----*-"}, {36, "*----*-"},
        {35, "*------"}, {0, "*------"},  // an empty tank reaches only where the ship is
    };
    for (const auto& c : cases) {
        game.ship.fuel = c.fuel;
        EXPECT_EQ(run("local"), chart_from_the_start(c.marks)) << c.fuel;
        EXPECT_TRUE(last_result);
    }
}

TEST_F(Charts, LocalAtTheFarCornerDoesNotListTheOther) {
    // Systems 26 (4,253) and 246 (227,0) are 102.6 light years apart.
    ASSERT_EQ(system_distance(game.galaxy->systems[26], game.galaxy->systems[246]), 1026);
    game.dock.current_system = 26;
    EXPECT_EQ(run("local").find(game.galaxy->systems[246].name), std::string::npos);
}

// The chart without an index: every system in table order through the distance rule, each
// line in the printf formats the chart is defined by.
std::string plain_local(const Game& game) {
    std::string chart = "Galaxy number " + std::to_string(game.galaxy_number);
    const StarSystem& here = game.galaxy->systems[game.dock.current_system];
    for (const StarSystem& sys : game.galaxy->systems) {
        const std::uint16_t d = system_distance(here, sys);
        if (d > TANK_SIZE) continue;
        char line[128];
        std::snprintf(line, sizeof line, "\n %c %10s TL: %2i %12s %15s (%.1f LY)",
                      d <= game.ship.fuel ? '*' : '-', sys.name, sys.tech_level + 1,
                      std::string(economy_names[sys.economy]).c_str(),
                      std::string(government_names[sys.government]).c_str(), d / 10.0);
        chart += line;
    }
    return chart;
}

TEST_F(Charts, LocalAgreesWithTheChartWithoutAnIndex) {
    for (int galaxy = 1; galaxy <= 8; ++galaxy) {
        for (std::uint16_t at = 0; at < SYSTEM_COUNT; ++at) {
            game.dock.current_system = at;
            game.ship.fuel = static_cast<std::uint16_t>(at % 71);
            ASSERT_EQ(run("local"), plain_local(game)) << galaxy << "/" << at;
        }
        run("galhyp");
    }
}

TEST_F(Charts, InfoReportsTheNamedOrTheCurrentSystem) {
    const struct {
        const char* line;
        const char* report_start;
    } cases[] = {
        {"info", LAVE_REPORT},
        {"info xyz", LAVE_REPORT},    // no match: the current system
        {"info lave ", LAVE_REPORT},  // the space after the word is passed over
        {"info  diso", LAVE_REPORT},  // two spaces leave a word that begins with one
        {"i diso", "\n\nSystem:  DISO\nPosition (11,174)\n"},
        {"INFO LEE", "\n\nSystem:  LEESTI\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.line).rfind(c.report_start, 0), 0u) << c.line;
        EXPECT_TRUE(last_result);
    }
    EXPECT_EQ(run("info"), LAVE_REPORT);
}

}  // namespace
