// The buying rule: its decisions at a dock worked by hand, its order of cargos, the best cargo
// against a search of every cargo, and its bound and greedy form on either side of it.
#include "planner/rule/rule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "market/commodities.h"
#include "planner/records/markets.h"
#include "planner/rule/rule_memo.h"
#include "planner/run/run.h"
#include "trade/trading.h"

namespace {

constexpr std::uint16_t FOOD = 0, TEXTILES = 1, LIQUOR = 4, MINERALS = 12, LUXURIES = 5,
                        NARCOTICS = 6, MACHINERY = 8, FIREARMS = 10, GOLD = 13, PLATINUM = 14,
                        GEMS = 15;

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

// What the goods fetch at the next stop: the mean price of each there, and the lowest.
struct Ahead {
    std::uint16_t good;
    std::uint16_t mean;    // tenths
    std::uint16_t lowest;  // tenths
};
SaleValues ahead_of(std::initializer_list<Ahead> goods) {
    SaleValues v = known_sale_values(Market{});
    for (const Ahead& a : goods) {
        v.value[a.good] = 256 * a.mean;
        v.lowest[a.good] = a.lowest;
        v.highest[a.good] = static_cast<std::uint16_t>(2 * a.mean - a.lowest);
    }
    return v;
}

// The ship at a dock once its cargo is sold: this cash and free hold, the market here.
Sold docked(std::int64_t cash, std::uint16_t hold, const Market& here) {
    Sold s;
    s.cash = cash;
    s.hold = hold;
    s.market = here;
    return s;
}

RuleInput asking(std::int64_t budget, std::uint16_t hold, const Market& here,
                 const SaleValues& there) {
    return rule_input(docked(budget, hold, here), there, 0, 0);
}

std::array<std::uint16_t, GOODS_COUNT> counts(
    std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> bought) {
    std::array<std::uint16_t, GOODS_COUNT> c{};
    for (const auto& [good, units] : bought)
        c[good] = units;
    return c;
}

TEST(Rule, DecisionsAtADockWorkedByHand) {
    struct Case {
        const char* what;
        std::int64_t cash;                       // tenths, once sold
        std::uint16_t hold;                      // free tonnes
        Market here;                             // prices and stock, once sold
        SaleValues there;                        // at the next stop, on the mean
        std::int64_t next_leg_fuel, later_fuel;  // tenths of a credit
        std::array<std::uint16_t, GOODS_COUNT> bought;
    };
    const Case cases[] = {
        // 100.0 less the next leg's 11.4 of fuel leaves 88.6: Food at 3.6 earns 3.6 a tonne at
        // 7.2, so as much as 88.6 buys, 24 t (86.4); the whole 100.0 would buy 27, and 90.0
        // of it 25.
        {"the next leg's fuel comes out of the budget", 1000, 30, market_of({{FOOD, 36, 30}}),
         ahead_of({{FOOD, 72, 68}}), 114, 0, counts({{FOOD, 24}})},
        // The legs after the next burn 60.0, so the cargo may lose at most 100.0 - 60.0 = 40.0
        // at the worst sale. Machinery at 20.0 may sell for as little as 10.0, a loss of 10.0
        // a tonne: 4 t, though the cash buys 5 and the hold takes 10.
        {"the fuel of the later legs caps what a worst sale may lose", 1000, 10,
         market_of({{MACHINERY, 200, 10}}), ahead_of({{MACHINERY, 300, 100}}), 0, 600,
         counts({{MACHINERY, 4}})},
        // 40.0 buys 1 kg of Gold at 40.0 or 2 t of Firearms at 20.0; either earns 10.0 at 50.0
        // and 25.0. The same gain: more of the earlier good, the Firearms, though they take
        // hold and the Gold does not.
        {"of cargos that earn the same, more of the earlier good", 400, 20,
         market_of({{FIREARMS, 200, 10}, {GOLD, 400, 10}}),
         ahead_of({{FIREARMS, 250, 250}, {GOLD, 500, 500}}), 0, 0, counts({{FIREARMS, 2}})},
        // One tonne of room: Food at 6.0 and Textiles at 3.6 each earn 2.0 (at 8.0 and 5.6).
        // The same gain: the Food, the earlier, though it costs more. With 100.0 only the hold
        // limits the cargo; with 9.0 the cash does too (it cannot buy one of each).
        {"the earlier good, only the hold binding", 1000, 1,
         market_of({{FOOD, 60, 5}, {TEXTILES, 36, 5}}),
         ahead_of({{FOOD, 80, 80}, {TEXTILES, 56, 56}}), 0, 0, counts({{FOOD, 1}})},
        {"the earlier good, the cash binding too", 90, 1,
         market_of({{FOOD, 60, 5}, {TEXTILES, 36, 5}}),
         ahead_of({{FOOD, 80, 80}, {TEXTILES, 56, 56}}), 0, 0, counts({{FOOD, 1}})},
        // 2 t: Food earns 2.0 a tonne, Textiles 2.0 and Machinery 4.0, but only 1 t of
        // Machinery is on offer: 1 t of it, then 1 t of Food, the earlier of the two.
        {"the earlier good for the tonnes the best leaves", 1000, 2,
         market_of({{FOOD, 40, 5}, {TEXTILES, 40, 5}, {MACHINERY, 200, 1}}),
         ahead_of({{FOOD, 60, 60}, {TEXTILES, 60, 60}, {MACHINERY, 240, 240}}), 0, 0,
         counts({{FOOD, 1}, {MACHINERY, 1}})},
        // No hold left: Gold and Platinum go by the kilogram and Gem-Strones by the gram.
        // 100.0 buys 2 kg of Gold at 36.8 (12.0 each at 48.8) and, with the 26.4 left, 2 g of
        // Gem-Strones at 12.0 (3.0 each at 15.0): 30.0 in all. 8 g of Gem-Strones alone earn
        // 24.0, 1 kg of Gold and 5 g 27.0, 1 kg of Platinum at 60.0 (10.0 at 70.0) and 1 kg
        // of Gold 22.0.
        {"goods by the kilogram and the gram take no hold", 1000, 0,
         market_of({{FOOD, 36, 16}, {GOLD, 368, 7}, {PLATINUM, 600, 3}, {GEMS, 120, 9}}),
         ahead_of({{FOOD, 68, 68}, {GOLD, 488, 488}, {PLATINUM, 700, 700}, {GEMS, 150, 150}}), 0, 0,
         counts({{GOLD, 2}, {GEMS, 2}})},
        {"the stock runs out before the hold", 1000, 20, market_of({{FOOD, 36, 4}}),
         ahead_of({{FOOD, 68, 68}}), 0, 0, counts({{FOOD, 4}})},
        {"the hold runs out before the stock", 1000, 5, market_of({{FOOD, 36, 16}}),
         ahead_of({{FOOD, 68, 68}}), 0, 0, counts({{FOOD, 5}})},
        // 100.0 and 10 t: Machinery costs 20.0 and earns 10.0 a tonne, Textiles cost 5.0 and
        // earn 4.0. 3 t of Machinery and 7 t of Textiles cost 95.0 and earn 30.0 + 28.0 =
        // 58.0; 5 t of Machinery alone 50.0, 4 and 4 t 56.0, 10 t of Textiles 40.0.
        {"the cash and the hold both limit the cargo", 1000, 10,
         market_of({{MACHINERY, 200, 10}, {TEXTILES, 50, 10}}),
         ahead_of({{MACHINERY, 300, 300}, {TEXTILES, 90, 90}}), 0, 0,
         counts({{MACHINERY, 3}, {TEXTILES, 7}})},
        // Luxuries at 94.4 fetch 100.8 (6.4 a unit); the 100.0 buys one, but 16 t of Food at
        // 3.6 earn 16 x 3.2 = 51.2.
        {"cash goes to what earns the most for the money, not the most a unit", 1000, 20,
         market_of({{LUXURIES, 944, 14}, {FOOD, 36, 16}}),
         ahead_of({{LUXURIES, 1008, 1008}, {FOOD, 68, 68}}), 0, 0, counts({{FOOD, 16}})},
        {"nothing earns", 1000, 20, market_of({{FOOD, 68, 16}}), ahead_of({{FOOD, 68, 60}}), 0, 0,
         counts({})},
        // Four goods that each earn 0.4 a tonne: the most is as many tonnes as the hold takes,
        // 20, which 100.0 pays for many ways (the 16 t of Textiles at 2.4 and 4 t of Food at
        // 3.6 cost 52.8). The first in the market's order: all 16 t of Food (57.6), then 4 t
        // of Textiles (9.6).
        {"of cargos that earn alike, the most of the earlier good", 1000, 20,
         market_of({{FOOD, 36, 16}, {TEXTILES, 24, 16}, {LIQUOR, 80, 16}, {MINERALS, 40, 16}}),
         ahead_of({{FOOD, 40, 40}, {TEXTILES, 28, 28}, {LIQUOR, 84, 84}, {MINERALS, 44, 44}}), 0, 0,
         counts({{FOOD, 16}, {TEXTILES, 4}})},
        // 60.0 still pays for 20 t, but m t of Food and 20 - m of Textiles cost 48.0 + 1.2 m:
        // at most 10 t of Food, then 10 t of Textiles (24.0), which leaves nothing.
        {"of cargos that earn alike, the earlier good as far as the rest still fills the hold", 600,
         20, market_of({{FOOD, 36, 16}, {TEXTILES, 24, 16}, {LIQUOR, 80, 16}, {MINERALS, 40, 16}}),
         ahead_of({{FOOD, 40, 40}, {TEXTILES, 28, 28}, {LIQUOR, 84, 84}, {MINERALS, 44, 44}}), 0, 0,
         counts({{FOOD, 10}, {TEXTILES, 10}})},
        {"the next leg's fuel takes all the cash", 114, 20, market_of({{FOOD, 36, 16}}),
         ahead_of({{FOOD, 72, 68}}), 114, 0, counts({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RuleInput in =
            rule_input(docked(c.cash, c.hold, c.here), c.there, c.next_leg_fuel, c.later_fuel);
        const Purchase p = choose_cargo(in);
        EXPECT_EQ(p.count, c.bought);
        std::int64_t cost = 0, gain = 0, tonnes = 0;
        for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
            cost += c.bought[g] * c.here.price[g];
            gain += c.bought[g] * (c.there.value[g] - 256 * c.here.price[g]);
            if (takes_hold_room(g)) tonnes += c.bought[g];
        }
        EXPECT_EQ(p.cost, cost);
        EXPECT_EQ(p.gain, gain);
        EXPECT_EQ(p.tonnes, tonnes);
        // Asked in its canonical form, the same answer.
        EXPECT_EQ(choose_cargo(canonical(in)), p);
    }
}

TEST(Rule, TheRoomBelowTheTopIsWhatTheBudgetLeaves) {
    // 214748300.0 once sold, the next leg's fuel 14.0 and the legs after 6.0: the budget is
    // 214748286.0, and the room below the top (214748364.7) what is above it, 78.7: the fuel
    // is charged once, in the budget, not again in the room. The risk: the budget less the
    // later legs' fuel.
    const RuleInput in = rule_input(docked(2147483000, 20, market_of({{FOOD, 36, 16}})),
                                    ahead_of({{FOOD, 72, 68}}), 140, 60);
    EXPECT_EQ(in.budget, 2147482860);
    EXPECT_EQ(in.room, 787);
    EXPECT_EQ(in.risk, 2147482800);
    // A tonne of Food could fetch 4.0 above its cost at its best sale (7.6): 19 t are within
    // the room of 78.7, of which 16 are on offer. With a room of 2.3, not one.
    EXPECT_EQ(choose_cargo(in).count[FOOD], 16);
    const RuleInput tight =
        rule_input(docked(std::int64_t{CASH_MAX} - 23, 20, market_of({{FOOD, 36, 16}})),
                   ahead_of({{FOOD, 72, 68}}), 0, 0);
    EXPECT_EQ(tight.room, 23);
    EXPECT_EQ(choose_cargo(tight).count[FOOD], 0);
}

TEST(Rule, TheOrderOfCargos) {
    auto cargo = [](std::int64_t gain, std::int64_t tonnes, std::int64_t cost,
                    std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> c) {
        Purchase p;
        p.count = counts(c);
        p.gain = gain;
        p.tonnes = tonnes;
        p.cost = cost;
        return p;
    };
    struct Case {
        const char* what;
        Purchase first, second;
    };
    const Case cases[] = {
        {"more gain", cargo(11, 9, 99, {{FOOD, 9}}), cargo(10, 1, 10, {{FOOD, 1}})},
        {"the same gain: more of the earlier good", cargo(10, 2, 40, {{FIREARMS, 2}}),
         cargo(10, 0, 40, {{GOLD, 1}})},
        {"more of the first good that differs", cargo(10, 2, 80, {{FOOD, 1}, {TEXTILES, 2}}),
         cargo(10, 9, 99, {{FOOD, 1}, {GEMS, 30}})},
        {"more Food outweighs all else", cargo(10, 9, 99, {{FOOD, 2}}),
         cargo(10, 2, 80, {{FOOD, 1}, {TEXTILES, 9}, {GOLD, 9}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(goes_before(c.first, c.second));
        EXPECT_FALSE(goes_before(c.second, c.first));
        EXPECT_FALSE(goes_before(c.first, c.first));
    }
}

// Whether a cargo keeps within every limit of `in`.
bool within_limits(const RuleInput& in, const Purchase& p) {
    std::int64_t cost = 0, tonnes = 0, loss = 0, upside = 0;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        if (p.count[g] > std::min(in.most[g], in.there.takes[g])) return false;
        cost += p.count[g] * in.price[g];
        if (takes_hold_room(g)) tonnes += p.count[g];
        loss += p.count[g] * std::max(0, in.price[g] - in.there.lowest[g]);
        upside += p.count[g] * std::max(0, in.there.highest[g] - in.price[g]);
    }
    return cost <= in.budget && tonnes <= in.hold &&
           (in.risk == NO_LIMIT || loss <= std::max<std::int64_t>(in.risk, 0)) &&
           (in.room == NO_LIMIT || upside <= in.room);
}

// Every cargo of goods that earn, within the limits, the first in the rule's order kept:
// counted one good at a time, with nothing of the rule's own search.
Purchase best_by_trying_all(const RuleInput& in) {
    std::vector<std::uint16_t> goods;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        if (in.most[g] > 0 && in.price[g] > 0 && in.there.value[g] > 256 * in.price[g])
            goods.push_back(g);
    }
    Purchase best;
    Purchase now;
    std::function<void(std::size_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t)> more =
        [&](std::size_t i, std::int64_t cash, std::int64_t hold, std::int64_t risk,
            std::int64_t room) {
            if (i == goods.size()) {
                if (goes_before(now, best)) best = now;
                return;
            }
            const std::uint16_t g = goods[i];
            const std::int64_t price = in.price[g];
            const std::int64_t loss = std::max<std::int64_t>(0, price - in.there.lowest[g]);
            const std::int64_t upside = std::max<std::int64_t>(0, in.there.highest[g] - price);
            const std::int64_t tonne = takes_hold_room(g) ? 1 : 0;
            const std::int64_t gain = in.there.value[g] - 256 * price;
            const Purchase before = now;
            for (std::int64_t n = 0; n <= std::min(in.most[g], in.there.takes[g]); ++n) {
                if (n * price > cash || n * tonne > hold || n * loss > risk || n * upside > room)
                    break;
                now.count[g] = static_cast<std::uint16_t>(n);
                now.cost = before.cost + n * price;
                now.gain = before.gain + n * gain;
                now.tonnes = before.tonnes + n * tonne;
                more(i + 1, cash - n * price, hold - n * tonne, risk - n * loss, room - n * upside);
            }
            now = before;
        };
    more(0, in.budget, in.hold,
         in.risk == NO_LIMIT ? INT64_MAX / 2 : std::max<std::int64_t>(in.risk, 0),
         in.room == NO_LIMIT ? INT64_MAX / 2 : std::max<std::int64_t>(in.room, 0));
    return best;
}

TEST(Rule, FindsTheFirstCargoOfAll) {
    // 20,000 markets of up to five goods with small stocks, so that every cargo can be tried
    // (a search that stops too soon goes wrong in about one of 2,000): goods by the tonne and
    // by the kilogram, limits of cash, of hold, of both, of risk and of the cash's room, and
    // prices in steps of 4 tenths against a known market ahead, so that cargos often tie.
    std::mt19937_64 engine(16);
    const std::uint16_t kinds[] = {FOOD,      TEXTILES,  2,    3,  4, LUXURIES,
                                   NARCOTICS, MACHINERY, GOLD, 14, 15};
    int beaten_by_greedy = 0, ties = 0, near_the_top = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        Market here{};
        Market ahead{};
        const int count = 1 + static_cast<int>(engine() % 5);
        for (int i = 0; i < count; ++i) {
            const std::uint16_t g = kinds[engine() % std::size(kinds)];
            here.price[g] = static_cast<std::uint16_t>(4 * (1 + engine() % 60));
            here.quantity[g] = static_cast<std::uint16_t>(engine() % 9);
            const int ahead_price = here.price[g] + 4 * static_cast<int>(engine() % 30) - 20;
            ahead.price[g] = static_cast<std::uint16_t>(std::max(ahead_price, 0));
        }
        SaleValues there = known_sale_values(ahead);
        for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
            there.lowest[g] = static_cast<std::uint16_t>(ahead.price[g] * (engine() % 4) / 4);
        RuleInput in =
            asking(static_cast<std::int64_t>(engine() % 3000), engine() % 16, here, there);
        if (trial % 3 == 0) in.risk = static_cast<std::int64_t>(engine() % 400);
        if (trial % 7 == 0) in.room = static_cast<std::int64_t>(engine() % 400);
        SCOPED_TRACE("trial " + std::to_string(trial));
        const Purchase p = choose_cargo(in);
        const Purchase best = best_by_trying_all(in);
        const Purchase greedy = greedy_cargo(in);
        if (canonical(in).room != NO_LIMIT) {
            // Near the cash's top: the greedy cargo, which is one within every limit.
            ASSERT_EQ(p, greedy);
            ASSERT_LE(p.gain, best.gain);
            ASSERT_TRUE(within_limits(in, p));
            ++near_the_top;
            continue;
        }
        ASSERT_EQ(p, best);
        // The bound bounds, the greedy form does no better, and the canonical question is
        // answered alike.
        ASSERT_GE(cargo_bound(in), p.gain);
        ASSERT_LE(greedy.gain, p.gain);
        ASSERT_EQ(choose_cargo(canonical(in)), p);
        ASSERT_EQ(canonical(canonical(in)), canonical(in));
        if (greedy.gain < p.gain) ++beaten_by_greedy;
        // A cargo of the same gain that the order puts after the one chosen.
        if (p.gain > 0) {
            RuleInput without = in;
            for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
                if (p.count[g] == 0) continue;
                without.most[g] = 0;
                if (choose_cargo(without).gain == p.gain) ++ties;
                break;
            }
        }
    }
    EXPECT_GT(beaten_by_greedy, 0);  // the cases are ones where searching matters
    EXPECT_GT(ties, 0);              // and ones where the order decides
    EXPECT_GT(near_the_top, 0);      // and ones where the cash's room binds
}

TEST(Rule, BoundAboveAndGreedyBelowOnTheGamesMarkets) {
    // Every economy's markets against every economy's mean prices, for budgets from a little
    // to more than any stock costs, and holds from none to more than any stock fills.
    const std::int64_t budgets[] = {50, 400, 1000, 5000, 100000};
    const std::uint16_t holds[] = {0, 5, 20, 200};
    for (std::uint16_t here = 0; here < ECONOMY_COUNT; ++here) {
        for (std::uint16_t there = 0; there < ECONOMY_COUNT; ++there) {
            for (int c = 0; c < MARKET_CLASSES; c += 9) {
                for (const std::int64_t budget : budgets) {
                    for (const std::uint16_t hold : holds) {
                        const RuleInput in =
                            asking(budget, hold, market_of_class(here, c), mean_sale_values(there));
                        const Purchase p = choose_cargo(in);
                        SCOPED_TRACE(std::to_string(here) + " to " + std::to_string(there) +
                                     ", class " + std::to_string(c) + ", budget " +
                                     std::to_string(budget) + ", hold " + std::to_string(hold));
                        ASSERT_GE(cargo_bound(in), p.gain);
                        ASSERT_LE(greedy_cargo(in).gain, p.gain);
                        ASSERT_LE(p.cost, budget);
                        ASSERT_LE(p.tonnes, hold);
                    }
                }
            }
        }
    }
}

TEST(Rule, NoCargoWhoseSaleCouldPassTheTopOfTheCash) {
    // The cash's top is 214748364.7 credits. With 214748328.3, 36.4 below it, the sale at the
    // next stop may bring in at most 36.4 above the cargo's cost. Food at 3.6 may fetch up to
    // 7.6 there (the mean 7.2, the lowest 6.8), 4.0 above its price: 9 t (36.0 above 32.4),
    // not the 100 the hold takes; 10 t could fetch 76.0 for 36.0 and take the cash 3.6 past
    // the top, where the game would cut the sale short.
    const RuleInput in =
        asking(CASH_MAX - 364, 100, market_of({{FOOD, 36, 200}}), ahead_of({{FOOD, 72, 68}}));
    EXPECT_EQ(in.room, 364);
    EXPECT_EQ(choose_cargo(in).count[FOOD], 9);
    EXPECT_EQ(greedy_cargo(in).count[FOOD], 9);
}

TEST(Rule, MeanSaleValuesAreTheMarketRuleOverItsFluctuations) {
    // Food at an economy e: 4 * (19 + (f & 1) - 2e), so 4 * (19.5 - 2e) on the mean, times
    // 256: for economy 1, 70 tenths a tonne, 17920; the lowest 68, the highest 72. Luxuries:
    // 4 * (196 + (f & 3) + 8e), on the mean 4 * (197.5 + 8e): for economy 1, 822, the lowest
    // 816. Food's stock, 6 - (-2) + (f & 1) and so at most 9 there, leaves 65526 to take.
    const SaleValues& v = mean_sale_values(1);
    EXPECT_EQ(v.value[FOOD], 70 * 256);
    EXPECT_EQ(v.lowest[FOOD], 68);
    EXPECT_EQ(v.highest[FOOD], 72);
    EXPECT_EQ(v.value[LUXURIES], 822 * 256);
    EXPECT_EQ(v.lowest[LUXURIES], 816);
    EXPECT_EQ(v.takes[FOOD], 65535 - 9);
}

TEST(Rule, TheMemoAnswersByTheWholeQuestion) {
    // Two questions that differ only in a limit that cannot bind are one; a limit that binds
    // makes another.
    const Market here = market_of({{FOOD, 36, 16}});
    const SaleValues there = ahead_of({{FOOD, 72, 68}});
    RuleMemo memo;
    EXPECT_EQ(memo.choose(asking(5000, 20, here, there)).count[FOOD], 16);
    EXPECT_EQ(memo.choose(asking(9000, 20, here, there)).count[FOOD], 16);
    EXPECT_EQ(memo.made(), 1u);
    EXPECT_EQ(memo.found(), 1u);
    EXPECT_EQ(memo.choose(asking(360, 20, here, there)).count[FOOD], 10);
    EXPECT_EQ(memo.made(), 2u);
}

TEST(Rule, TheMemoKeepsAFixedNumberOfAnswersAndEachIsTheRules) {
    // More questions than the memo has places, each asked twice in turn: every answer is the
    // rule's, and a question asked again at once is found, not worked out again.
    // Food at 0.4 to 409.9 here, worth 2 tenths more there: 16 tonnes, or as many as the
    // 1000.0 credits pay for.
    RuleMemo memo;
    const std::size_t asked = RuleMemo::PLACES + 1000;
    for (std::size_t i = 0; i < asked; ++i) {
        const auto price = static_cast<std::uint16_t>(4 + i % 4096);
        const Market here = market_of({{FOOD, price, 16}});
        const SaleValues there = ahead_of({{FOOD, static_cast<std::uint16_t>(price + 2), price}});
        const std::int64_t budget = 10000 + static_cast<std::int64_t>(i / 4096);
        const RuleInput input = asking(budget, 20, here, there);
        for (int twice = 0; twice < 2; ++twice)
            ASSERT_EQ(memo.choose(input).count[FOOD], std::min<std::int64_t>(16, budget / price))
                << i;
    }
    EXPECT_EQ(memo.made() + memo.found(), 2 * asked);
    EXPECT_GE(memo.found(), asked);
}

}  // namespace
