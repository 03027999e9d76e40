/*
 * Checks the text that report_system writes for a system, in its full and its one-line form. The
 * reports collect in the fixture's captured output, which take() returns and empties, so a test
 * has to take one report before it compares the next.
 */
#include "describe/system_report.h"

#include <gtest/gtest.h>

#include "support/expected_texts.h"
#include "support/game_fixture.h"

namespace {

using SystemReport = NewGame;

TEST_F(SystemReport, FullFormOfTheStartSystem) {
    report_system(state, captured.out(), state.systems[7], false);
    EXPECT_EQ(captured.take(), LAVE_REPORT);
}

TEST_F(SystemReport, FullFormIsTheSameEveryTime) {
    report_system(state, captured.out(), state.systems[7], false);
    captured.take();
    state.desc_state = {1, 2, 3, 4};  // whatever the stream was left at
    report_system(state, captured.out(), state.systems[7], false);
    EXPECT_EQ(captured.take(), LAVE_REPORT);
}

TEST_F(SystemReport, CompressedFormPadsEveryField) {
    const DescSeed before = state.desc_state;
    report_system(state, captured.out(), state.systems[7], true);
    EXPECT_EQ(captured.take(), "      LAVE TL:  5    Rich Agri    Dictatorship");
    // The one-line form has no description, so it must draw nothing from the stream in desc_state.
    EXPECT_EQ(std::memcmp(&before, &state.desc_state, sizeof before), 0);

    StarSystem sys{};
    std::strcpy(sys.name, "AB");
    // Tech levels count from 0 but print from 1, so 14 shows as 15.
    sys.tech_level = 14;
    sys.economy = 6;
    sys.government = 7;
    report_system(state, captured.out(), sys, true);
    EXPECT_EQ(captured.take(), "        AB TL: 15 Average Agri Corporate State");
}

TEST_F(SystemReport, LowTechAndSmallPopulations) {
    StarSystem sys = state.systems[7];
    sys.tech_level = 0;
    // The fraction of a billion is cut off, not rounded: 15 prints as 1.
    sys.population = 15;
    report_system(state, captured.out(), sys, false);
    const std::string report = captured.take();
    EXPECT_NE(report.find("\nTech Level:  1\n"), std::string::npos);
    EXPECT_NE(report.find("\nPopulation: 1 Billion\n"), std::string::npos);
}

}  // namespace
