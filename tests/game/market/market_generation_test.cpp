/*
 * Generates markets from a fluctuation byte and a system's economy and compares quantities and
 * prices with worked values. One test covers the goods at three economies without fluctuation, the
 * next picks out the byte arithmetic at its edges, and the last runs over every pair of inputs and
 * checks limits only.
 */
#include "market/market_generation.h"

#include <gtest/gtest.h>

#include "market/commodities.h"

namespace {

// The other fields stay zero, so markets made with the same fluctuation can differ by economy
// alone.
StarSystem with_economy(std::uint16_t economy) {
    StarSystem sys{};
    sys.economy = economy;
    return sys;
}

TEST(GenerateMarket, WithoutFluctuationByEconomy) {
    // quantity / price for economies 0, 5 and 7.
    const std::uint16_t table[GOODS_COUNT][3][2] = {
        {{6, 76}, {16, 36}, {20, 20}},     {{10, 80}, {15, 60}, {17, 52}},
        {{2, 260}, {17, 200}, {23, 176}},  {{0, 160}, {0, 60}, {5, 20}},
        {{0, 332}, {20, 232}, {30, 192}},  {{54, 784}, {14, 944}, {0, 4 * 252}},
        {{8, 940}, {55, 496}, {61, 728}},  {{56, 616}, {0, 896}, {0, 4 * 252}},
        {{40, 468}, {10, 588}, {0, 636}},  {{17, 312}, {12, 332}, {10, 340}},
        {{29, 496}, {0, 756}, {0, 860}},   {{0, 704}, {9, 524}, {27, 452}},
        {{53, 128}, {58, 108}, {60, 100}}, {{2, 388}, {7, 368}, {9, 360}},
        {{55, 684}, {1, 644}, {5, 628}},   {{0, 180}, {0, 160}, {1, 152}},
        {{0, 212}, {0, 512}, {0, 632}},
    };
    // The order must follow the middle index of the table: table[0][1] is food at economy 5, 16
    // units at 36.
    const std::uint16_t economies[3] = {0, 5, 7};
    for (int e = 0; e < 3; ++e) {
        const Market m = generate_market(0, with_economy(economies[e]));
        for (int i = 0; i < GOODS_COUNT; ++i) {
            EXPECT_EQ(m.quantity[i], table[i][e][0]) << "economy " << economies[e] << " good " << i;
            EXPECT_EQ(m.price[i], table[i][e][1]) << "economy " << economies[e] << " good " << i;
        }
    }
}

TEST(GenerateMarket, WrapsAndMasks) {
    const struct {
        std::uint8_t fluctuation;
        std::uint16_t economy;
        int good;
        std::uint16_t quantity, price;
    } cases[] = {
        {0, 5, 6, 55, 496},     // narcotics: (8 - 145) mod 256 = 119, AND 0x3F = 55
        {255, 0, 6, 0, 396},    // narcotics: 128 has bit 7 set
        {0, 7, 3, 5, 20},       // slaves: 261 mod 256
        {0x5B, 3, 10, 0, 664},  // firearms: 249 has bit 7 set
        {0x5B, 3, 0, 13, 56},   // food
        {0, 5, 16, 0, 512},     // alien items are never on offer
    };
    for (const auto& c : cases) {
        // A quantity byte with bit 7 set becomes 0; otherwise the mask keeps the low six bits, so
        // 119 loses its 64 and leaves 55.
        const Market m = generate_market(c.fluctuation, with_economy(c.economy));
        EXPECT_EQ(m.quantity[c.good], c.quantity) << "good " << c.good;
        EXPECT_EQ(m.price[c.good], c.price) << "good " << c.good;
    }
}

TEST(GenerateMarket, InvariantsOverEveryEconomyAndFluctuation) {
    std::uint16_t lowest = 0xFFFF, highest = 0;
    for (std::uint16_t e = 0; e < 8; ++e) {
        // The counter has to be wider than the byte it feeds: a std::uint8_t would wrap from 255
        // to 0 and never end the loop.
        for (int f = 0; f < 256; ++f) {
            const Market m = generate_market(static_cast<std::uint8_t>(f), with_economy(e));
            EXPECT_EQ(m.quantity[ALIEN_ITEMS], 0);
            for (int i = 0; i < GOODS_COUNT; ++i) {
                lowest = std::min(lowest, m.price[i]);
                highest = std::max(highest, m.price[i]);
            }
        }
    }
    EXPECT_EQ(lowest, 4);
    // This is 255 * 4, as the lowest is 1 * 4: the limits of a nonzero byte times four.
    EXPECT_EQ(highest, 1020);
}

}  // namespace
