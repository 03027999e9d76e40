#include "describe/description.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "describe/system_report.h"
#include "galaxy/galaxy.h"
#include "io/output.h"
#include "support/memory_sink.h"

namespace {

TEST(DescRand, TheGeneratorsStep) {
    DescSeed s = {0x80, 0x01, 0xFF, 0x02};
    EXPECT_EQ(desc_rand(s), 0x04);  // s = 0x100: r0 becomes 0 and the carry goes into r1
    EXPECT_EQ(desc_rand(s), 0x05);
    EXPECT_EQ(desc_rand(s), 0x09);
    EXPECT_EQ(s.r0, 0x00);
    EXPECT_EQ(s.r1, 0x09);
    EXPECT_EQ(s.r2, 0x00);
    EXPECT_EQ(s.r3, 0x05);

    s = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(desc_rand(s), 0xAC);
    EXPECT_EQ(desc_rand(s), 0xE1);
    EXPECT_EQ(desc_rand(s), 0x8E);

    s = {0, 0, 0, 0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(desc_rand(s), 0);
}

StarSystem named(const char* name) {
    StarSystem sys{};
    std::strncpy(sys.name, name, SYSTEM_NAME_LEN - 1);
    return sys;
}

// Expands `text` from the state `seed` for a system called `name`.
std::string expand(const char* text, DescSeed seed = {0x12, 0x34, 0x56, 0x78},
                   const char* name = "LAVE") {
    CapturedOutput captured;
    describe(seed, captured.out(), text, named(name));
    return captured.take();
}

TEST(Describe, ExpandsRowsFromTheStream) {
    EXPECT_EQ(expand("\x9B \x9B"), "lethal vicious");  // draws 0xAC and 0xE1
    EXPECT_EQ(expand("\x89"), "deadly earthquakes");   // then 0x96 takes option 4
    EXPECT_EQ(expand("\x82"), "reasonably");
    EXPECT_EQ(expand("\xB2\xB2"), "ERNBRM");  // invented names of 1 and 3 pairs
    EXPECT_EQ(expand("plain text, no draws"), "plain text, no draws");
}

TEST(Describe, OptionThresholds) {
    // Row 0x81's five options name themselves; a state whose first draw is r picks
    // option r's share. r0 = r2 = 0 makes the first draw r1 + r3.
    const struct {
        std::uint8_t r;
        const char* option;
    } cases[] = {
        {0x00, "fabled"},     {0x32, "fabled"},     {0x33, "notable"}, {0x65, "notable"},
        {0x66, "well known"}, {0x98, "well known"}, {0x99, "famous"},  {0xCB, "famous"},
        {0xCC, "noted"},      {0xFF, "noted"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expand("\x81", {0, c.r, 0, 0}), c.option) << int(c.r);
    }
}

TEST(Describe, AnEmptyOptionStillTakesItsDraw) {
    // Draws 0xCC (the empty option 4 of 0x82), then 0xCC + 0xCC = 0x98 (option 2 of 0x81).
    EXPECT_EQ(expand("\x82|\x81", {0, 0xCC, 0, 0}), "|well known");
}

TEST(Describe, NamesAndAdjectives) {
    EXPECT_EQ(expand("\xB0", {}, "LAVE"), "Lave");
    EXPECT_EQ(expand("\xB1", {}, "LAVE"), "Lavian");
    EXPECT_EQ(expand("\xB1", {}, "WYKE"), "Wykian");
    EXPECT_EQ(expand("\xB1", {}, "WYKI"), "Wykian");
    EXPECT_EQ(expand("\xB1", {}, "WYKA"), "Wykaian");
    EXPECT_EQ(expand("\xB1", {}, "EIEIO"), "Eieioian");  // only a final E or I goes
    EXPECT_EQ(expand("\xB1", {}, "E"), "Eian");          // the first letter stays
    EXPECT_EQ(expand("\xB0 \xB1", {}, "ISINOR"), "Isinor Isinorian");
}

TEST(Describe, CodesJoinTheLettersAfterThem) {
    // 0x87 option 0 is "talking tree"; 0x9D option 4 is an invented name, then "weed".
    EXPECT_EQ(expand("\x87oid", {0, 0, 0, 0}), "talking treeoid");
    // Draws 0xCC (option 4), 0x98 (one pair), 0x64 (offset 0x24: E, written alone).
    EXPECT_EQ(expand("\x9D", {0, 0xCC, 0, 0}), "Eweed");
}

TEST(Describe, BadCodesEndOnlyTheirOwnText) {
    EXPECT_EQ(expand("ab\x80"
                     "cd"),
              "ab<bad char in data [80]>");
    EXPECT_EQ(expand("\xA5"), "<bad char in data [A5]>");
    EXPECT_EQ(expand("\xAF"), "<bad char in data [AF]>");
    EXPECT_EQ(expand("\xB3 x"), "<bad char in data [B3]>");
    EXPECT_EQ(expand("\xFF"), "<bad char in data [FF]>");
}

// Longest chain of nested rows below `text`, or -1 on a code that is no row, name or error.
int nesting(const char* text, int depth) {
    int deepest = depth;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<std::uint8_t>(*p);
        if (c >= 0x81 && c <= 0xA4) {
            for (const char* option : phrase_table[c - 0x81]) {
                const int d = nesting(option, depth + 1);
                if (d < 0) return -1;
                if (d > deepest) deepest = d;
            }
        } else if (c >= 0x80 && c != 0xB0 && c != 0xB1 && c != 0xB2) {
            return -1;
        } else if (c < 0x80 && (c < 0x20 || c > 0x7E)) {
            return -1;
        }
        if (depth > 40) return -1;  // a cycle
    }
    return deepest;
}

TEST(PhraseTable, IsAcyclicNineRowsDeepAndHoldsOnlyKnownCodes) {
    EXPECT_EQ(nesting(DESCRIPTION_TEMPLATE, 0), 9);
}

TEST(Describe, EverySystemOfEveryGalaxyGetsAPlainSentence) {
    CapturedOutput captured;
    for (std::uint16_t galaxy = 1; galaxy <= 8; ++galaxy) {
        for (const StarSystem& sys : generate_galaxy(galaxy).systems) {
            DescSeed seed = sys.desc_seed;
            describe(seed, captured.out(), DESCRIPTION_TEMPLATE, sys);
            const std::string sentence = captured.take();
            ASSERT_GE(sentence.size(), 8u);
            EXPECT_EQ(sentence.back(), '.') << sys.name;
            EXPECT_EQ(sentence.find("<bad char"), std::string::npos) << sys.name;
            for (char c : sentence)
                ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << sys.name;
        }
    }
}

// Whole sentences of a few systems, as the independent reference model (tests/model) writes
// them: the grammar's own words, "wierd" and "gargle blasters" among them, and its spaces
// where an option is empty.
TEST(Describe, SentencesOfKnownSystems) {
    const struct {
        std::uint16_t galaxy;
        std::uint16_t index;
        const char* sentence;
    } cases[] = {
        {1, 53, "This world is very fabled for its wierd volcanoes."},
        {1, 121, "The planet Atbevete is mildly well known for killer O gargle blasters."},
        {1, 76, "This world is  fabled for its fabulous  vicious OEGEZ gargle blasters ."},
        {1, 147,
         "This planet is mildly noted for its ancient R corn plantations but beset by frequent "
         "solar activity."},
        {2, 89,
         "The planet Didira is  well known for its inhabitants' wierd silliness but ravaged by "
         "unpredictable solar activity."},
        // Invented names: the pairs EZ .L TE NO, the first pair's second letter and a full stop
        // left out, give ELTENO.
        {3, 47,
         "The planet Quceri is reasonably fabled for Zero-G cricket and vicious ELTENO brandy."},
        // EB ND, then the pair across the first run's end (its terminator and a full stop,
        // both left out), then ST.
        {1, 189, "Gelegeus is mildly notable for Gelegeusian ENDST brandy."},
        {1, 65, "The world Aate is scourged by killer mountain lobstoids."},
        {1, 107, "Beor is an unremarkable dump."},
        {1, 81, "The planet Veis is a boring world."},
        {2, 219,
         "Israra is most noted for its inhabitants' exceptional loathing of food blenders and its "
         "exciting sit coms."},
        {4, 156,
         "This world is very well known for its inhabitants' unusual mating traditions and its "
         "great parking meters."},
    };
    CapturedOutput captured;
    for (const auto& c : cases) {
        const StarSystem& sys = generate_galaxy(c.galaxy).systems[c.index];
        DescSeed seed = sys.desc_seed;
        describe(seed, captured.out(), DESCRIPTION_TEMPLATE, sys);
        EXPECT_EQ(captured.take(), c.sentence) << sys.name;
    }
}

}  // namespace
