// The buying rule: hand-worked cargos, and the best cargo against a search of every cargo.
#include "planner/purchase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "market/commodities.h"

namespace {

constexpr std::uint16_t FOOD = 0, TEXTILES = 1, LUXURIES = 5, MACHINERY = 8, GOLD = 13;

struct Offer {
    std::uint16_t good;
    std::uint16_t price;  // tenths
    std::uint16_t stock;
};

// A market that offers only these goods.
Market market_of(std::initializer_list<Offer> offers) {
    Market m{};
    for (const Offer& o : offers) {
        m.price[o.good] = o.price;
        m.quantity[o.good] = o.stock;
    }
    return m;
}

// A known market ahead that buys these goods at these prices, and nothing else.
SaleValues selling(std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> prices) {
    Market m{};
    for (const auto& [good, price] : prices)
        m.price[good] = price;
    return known_sale_values(m);
}

BuyLimits limits(std::int32_t budget, std::uint16_t hold) {
    BuyLimits l;
    l.budget = budget;
    l.hold = hold;
    return l;
}

TEST(Purchase, HandWorkedCargos) {
    struct Case {
        const char* what;
        Market here;
        SaleValues there;
        BuyLimits limits;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> bought;  // good, units
        std::int64_t gain;                                            // tenths
    };
    BuyLimits risky = limits(1000, 20);
    risky.risk = 120;
    SaleValues dipping = selling({{MACHINERY, 300}});
    dipping.lowest[MACHINERY] = 150;  // it may fetch as little as 15.0
    const Case cases[] = {
        // 100 credits: one unit of Luxuries earns 6.4, the money in Food earns 16 x 3.2 = 51.2
        // (57.6 of it spent; the 42.4 left buys no Luxuries).
        {"cash goes to what earns most for the money, not the most a unit",
         market_of({{LUXURIES, 944, 14}, {FOOD, 36, 16}}),
         selling({{LUXURIES, 1008}, {FOOD, 68}}),
         limits(1000, 20),
         {{FOOD, 16}},
         512},
        // 10 t and 100.0: Machinery costs 20.0 and earns 10.0 a tonne, Textiles cost 5.0 and
        // earn 4.0, Gold costs 40.0 and earns 12.0 a kilogram without taking room. 3 t of
        // Machinery and 7 t of Textiles cost 95.0 and earn 30 + 28 = 58.0; every other cargo
        // earns less (5 t of Machinery 50.0, 4 and 4 t 56.0, 10 t of Textiles and 1 kg of Gold
        // 52.0). Filling with the most earning good first would stop at 5 t of Machinery.
        {"cash and hold both limit the cargo",
         market_of({{MACHINERY, 200, 10}, {TEXTILES, 50, 10}, {GOLD, 400, 5}}),
         selling({{MACHINERY, 300}, {TEXTILES, 90}, {GOLD, 520}}),
         limits(1000, 10),
         {{TEXTILES, 7}, {MACHINERY, 3}},
         580},
        // No hold left: only Gold, by the kilogram: 100.0 buys 2 kg at 36.8.
        {"goods by the kilogram take no room",
         market_of({{FOOD, 36, 16}, {GOLD, 368, 7}}),
         selling({{FOOD, 68}, {GOLD, 488}}),
         limits(1000, 0),
         {{GOLD, 2}},
         240},
        // Each tonne of Machinery can lose 20.0 - 15.0 = 5.0 at the worst sale: 12.0 of risk
        // allows 2 t, though cash and hold allow 5.
        {"the fuel still to pay caps what a worst sale may lose",
         market_of({{MACHINERY, 200, 10}}),
         dipping,
         risky,
         {{MACHINERY, 2}},
         200},
        {"nothing earns",
         market_of({{FOOD, 68, 16}}),
         selling({{FOOD, 68}}),
         limits(1000, 20),
         {},
         0},
        {"no money", market_of({{FOOD, 36, 16}}), selling({{FOOD, 68}}), limits(0, 20), {}, 0},
        {"the stock runs out before the hold",
         market_of({{FOOD, 36, 4}}),
         selling({{FOOD, 68}}),
         limits(1000, 20),
         {{FOOD, 4}},
         128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Purchase p = choose_purchase(c.here, c.there, c.limits);
        std::array<std::uint16_t, GOODS_COUNT> want{};
        for (const auto& [good, units] : c.bought)
            want[good] = units;
        EXPECT_EQ(p.count, want);
        EXPECT_EQ(p.gain, c.gain * 256);
        std::int32_t cost = 0;
        for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
            cost += want[g] * c.here.price[g];
        EXPECT_EQ(p.cost, cost);
    }
}

TEST(Purchase, TheGreedyFormStopsAtTheGoodThatEarnsMostInAll) {
    // The second case above: 5 t of Machinery, 50.0.
    const Purchase p = choose_purchase_greedily(
        market_of({{MACHINERY, 200, 10}, {TEXTILES, 50, 10}, {GOLD, 400, 5}}),
        selling({{MACHINERY, 300}, {TEXTILES, 90}, {GOLD, 520}}), limits(1000, 10));
    EXPECT_EQ(p.count[MACHINERY], 5);
    EXPECT_EQ(p.gain, 500 * 256);
}

// The best gain over every cargo, counted one good at a time.
std::int64_t best_by_trying_all(const Market& here, const SaleValues& there, const BuyLimits& l) {
    std::vector<std::uint16_t> goods;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        if (here.quantity[g] > 0 && here.price[g] > 0 && there.value[g] > 256 * here.price[g])
            goods.push_back(g);
    }
    std::int64_t best = 0;
    std::function<void(std::size_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t)> more =
        [&](std::size_t i, std::int64_t cash, std::int64_t hold, std::int64_t risk,
            std::int64_t gain) {
            best = std::max(best, gain);
            if (i == goods.size()) return;
            const std::uint16_t g = goods[i];
            const std::int64_t loss = std::max(0, here.price[g] - there.lowest[g]);
            const std::int64_t room = takes_hold_room(g) ? 1 : 0;
            for (std::int64_t n = 0; n <= here.quantity[g]; ++n) {
                if (n * here.price[g] > cash || n * room > hold || n * loss > risk) break;
                more(i + 1, cash - n * here.price[g], hold - n * room, risk - n * loss,
                     gain + n * (there.value[g] - 256 * here.price[g]));
            }
        };
    more(0, l.budget, l.hold, l.risk, 0);
    return best;
}

TEST(Purchase, FindsTheBestCargoOfAll) {
    // 20,000 markets of up to five goods with small stocks, so that every cargo can be tried
    // (a search that stops too soon goes wrong in about one of 2,000): goods
    // by the tonne and by the kilogram, limits of cash, of hold, of both, and of risk.
    std::mt19937_64 engine(16);
    const std::uint16_t kinds[] = {FOOD, TEXTILES, 2, 3, 4, LUXURIES, 6, MACHINERY, GOLD, 14, 15};
    int beaten_by_greedy = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        Market here{};
        Market ahead{};
        SaleValues there{};
        const int count = 1 + static_cast<int>(engine() % 5);
        for (int i = 0; i < count; ++i) {
            const std::uint16_t g = kinds[engine() % std::size(kinds)];
            here.price[g] = static_cast<std::uint16_t>(4 * (1 + engine() % 60));
            here.quantity[g] = static_cast<std::uint16_t>(engine() % 9);
            const int ahead_price = here.price[g] + 4 * static_cast<int>(engine() % 30) - 20;
            ahead.price[g] = static_cast<std::uint16_t>(std::max(ahead_price, 0));
        }
        there = known_sale_values(ahead);
        for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
            there.lowest[g] = static_cast<std::uint16_t>(ahead.price[g] * (engine() % 4) / 4);
        BuyLimits l = limits(static_cast<std::int32_t>(engine() % 3000), engine() % 16);
        if (trial % 3 == 0) l.risk = static_cast<std::int64_t>(engine() % 400);
        const Purchase p = choose_purchase(here, there, l);
        SCOPED_TRACE("trial " + std::to_string(trial));
        const std::int64_t best = best_by_trying_all(here, there, l);
        ASSERT_EQ(p.gain, best);
        // Within every limit, and the cost and gain its counts make.
        std::int64_t cost = 0, hold = 0, risk = 0, gain = 0;
        for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
            ASSERT_LE(p.count[g], here.quantity[g]);
            cost += p.count[g] * here.price[g];
            if (takes_hold_room(g)) hold += p.count[g];
            risk += p.count[g] * std::max(0, here.price[g] - there.lowest[g]);
            gain += p.count[g] * (there.value[g] - 256 * here.price[g]);
        }
        ASSERT_EQ(p.cost, cost);
        ASSERT_EQ(p.gain, gain);
        ASSERT_LE(cost, l.budget);
        ASSERT_LE(hold, l.hold);
        ASSERT_LE(risk, l.risk);
        // The bound bounds, and dropping a risk that cannot bind changes nothing.
        ASSERT_GE(purchase_bound(here, there, l), p.gain);
        ASSERT_EQ(choose_purchase(here, there, binding_limits(here, there, l)).gain, p.gain);
        if (choose_purchase_greedily(here, there, l).gain < p.gain) ++beaten_by_greedy;
    }
    EXPECT_GT(beaten_by_greedy, 0);  // the cases are ones where searching matters
}

TEST(Purchase, MeanSaleValuesAreTheMarketRuleOverItsFluctuations) {
    // Food at an economy e: 4 * (19 + (f & 1) - 2e), so 4 * (19.5 - 2e) on the mean, times
    // 256: for economy 1, 70 tenths a tonne, 17920; the lowest 68. Luxuries: 4 * (196 +
    // (f & 3) + 8e), on the mean 4 * (197.5 + 8e): for economy 1, 822, the lowest 816.
    const SaleValues v = mean_sale_values(1);
    EXPECT_EQ(v.value[FOOD], 70 * 256);
    EXPECT_EQ(v.lowest[FOOD], 68);
    EXPECT_EQ(v.value[LUXURIES], 822 * 256);
    EXPECT_EQ(v.lowest[LUXURIES], 816);
}

}  // namespace
