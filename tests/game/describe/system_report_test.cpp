/*
 * Checks report_system on systems from the fixture's galaxy and on systems made by hand, in the
 * full and the one-line form. The function needs only an output, a system and the choice of form,
 * so repeated reports must agree whatever was printed in between. Each report is taken from the
 * capture before the next is written, or the two would run together.
 */
#include "describe/system_report.h"

#include <gtest/gtest.h>

#include "support/expected_texts.h"
#include "support/game_fixture.h"

namespace {

using SystemReport = NewGame;

TEST_F(SystemReport, FullFormOfTheStartSystem) {
    report_system(captured.out(), here(), false);
    EXPECT_EQ(captured.take(), LAVE_REPORT);
}

// The description runs on a copy of the system's seed: the second report of a system, after
// other descriptions, is the first one again.
TEST_F(SystemReport, FullFormIsTheSameEveryTime) {
    report_system(captured.out(), here(), false);
    captured.take();
    report_system(captured.out(), game.galaxy->systems[147], false);
    captured.take();
    report_system(captured.out(), here(), false);
    EXPECT_EQ(captured.take(), LAVE_REPORT);
}

TEST_F(SystemReport, CompressedFormPadsEveryField) {
    // The fields are right-aligned: the name in 10 columns, the tech level in 2, the economy in 12
    // and the government in 15. "Average Agri" and "Corporate State" just fill theirs.
    report_system(captured.out(), here(), true);
    EXPECT_EQ(captured.take(), "      LAVE TL:  5    Rich Agri    Dictatorship");

    StarSystem sys{};
    std::strcpy(sys.name, "AB");
    sys.tech_level = 14;
    sys.economy = 6;
    sys.government = 7;
    report_system(captured.out(), sys, true);
    EXPECT_EQ(captured.take(), "        AB TL: 15 Average Agri Corporate State");

    // Every economy and government by its name, economy k with government 7 - k.
    const struct {
        std::uint16_t economy;
        const char* line;
    } names[] = {
        {0, "        AB TL: 15     Rich Ind Corporate State"},
        {1, "        AB TL: 15  Average Ind       Democracy"},
        {2, "        AB TL: 15     Poor Ind     Confederacy"},
        {3, "        AB TL: 15   Mainly Ind       Communist"},
        {4, "        AB TL: 15  Mainly Agri    Dictatorship"},
        {5, "        AB TL: 15    Rich Agri       Multi-gov"},
        {6, "        AB TL: 15 Average Agri          Feudal"},
        {7, "        AB TL: 15    Poor Agri         Anarchy"},
    };
    // The name and tech level set above stay as they are, so only the last two fields change.
    for (const auto& c : names) {
        sys.economy = c.economy;
        sys.government = static_cast<std::uint16_t>(7 - c.economy);
        report_system(captured.out(), sys, true);
        EXPECT_EQ(captured.take(), c.line) << "economy " << c.economy;
    }
}

TEST_F(SystemReport, LowTechAndSmallPopulations) {
    // A copy, so the changes below leave the galaxy's own system alone.
    StarSystem sys = here();
    sys.tech_level = 0;
    sys.population = 15;
    report_system(captured.out(), sys, false);
    const std::string report = captured.take();
    // The newlines at both ends pin the whole line, so a level such as 11 could not match.
    EXPECT_NE(report.find("\nTech Level:  1\n"), std::string::npos);
    EXPECT_NE(report.find("\nPopulation: 1 Billion\n"), std::string::npos);
}

}  // namespace
