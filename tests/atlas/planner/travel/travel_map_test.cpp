// The ways between systems: names as the game's lookup finds them, hidden systems and the
// detours round them, and legs every hop of which the game flies.
#include "planner/travel/travel_map.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "galaxy/distance.h"
#include "io/words.h"
#include "navigation/travel.h"
#include "ship/ship.h"
#include "support/game_fixture.h"

namespace {

// True when `system` can be hidden: another system's name begins with its whole name, so that
// from some places its name finds the other one.
bool can_be_hidden(const Galaxy& galaxy, std::uint16_t system) {
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
        if (i != system && is_prefix(galaxy.systems[system].name, galaxy.systems[i].name))
            return true;
    }
    return false;
}

// Every hop of a leg lands where the game's lookup of its full name, typed at the system the
// hop leaves, lands, within the reach of the hop; the last lands on the leg's end.
void expect_flyable(const TravelMap& map, const Leg& leg) {
    const Galaxy& galaxy = map.galaxy();
    std::uint16_t at = leg.from;
    std::uint16_t burnt = 0;
    ASSERT_FALSE(leg.hops.empty());
    for (const Hop& hop : leg.hops) {
        ASSERT_EQ(find_system(galaxy, at, galaxy.systems[hop.to].name), hop.to)
            << galaxy.systems[at].name << " to " << galaxy.systems[hop.to].name;
        ASSERT_NE(hop.to, at);
        const std::uint16_t d = system_distance(galaxy.systems[at], galaxy.systems[hop.to]);
        ASSERT_EQ(hop.distance, d);
        ASSERT_LE(d, hop.sneak ? SNEAK_FUEL : TANK_SIZE);
        ASSERT_EQ(hop.sneak, map.sneak());
        if (!hop.sneak) burnt = static_cast<std::uint16_t>(burnt + d);
        at = hop.to;
    }
    EXPECT_EQ(at, leg.to);
    EXPECT_EQ(leg.jump_distance, burnt);
    EXPECT_EQ(leg.hidden, find_system(galaxy, leg.from, galaxy.systems[leg.to].name) != leg.to);
}

TEST(TravelMap, TwentySixSystemsOfTheEightGalaxiesCanBeHidden) {
    // 24 whose whole name begins another's, and the two of galaxy 8 called INZAAN.
    int hideable = 0;
    for (std::uint16_t g = 1; g <= GALAXY_COUNT; ++g) {
        for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i)
            hideable += can_be_hidden(generate_galaxy(g), i) ? 1 : 0;
    }
    EXPECT_EQ(hideable, 26);
    const Galaxy& eight = generate_galaxy(8);
    EXPECT_TRUE(can_be_hidden(eight, 22));
    EXPECT_TRUE(can_be_hidden(eight, 156));
    EXPECT_STREQ(eight.systems[22].name, "INZAAN");
    EXPECT_STREQ(eight.systems[156].name, "INZAAN");
}

TEST(TravelMap, AHiddenSystemIsReachedByADetour) {
    const Galaxy& galaxy = generate_galaxy(1);
    const int qube = system_index(galaxy, "QUBE");
    const int qubeen = system_index(galaxy, "QUBEEN");
    ASSERT_GE(qube, 0);
    ASSERT_GE(qubeen, 0);
    for (const bool sneak : {false, true}) {
        SCOPED_TRACE(sneak ? "sneaks" : "jumps");
        const TravelMap map(galaxy, sneak);
        int hidden_from = 0;
        for (std::uint16_t from = 0; from < SYSTEM_COUNT; ++from) {
            if (from == qube || find_system(galaxy, from, "QUBE") == qube) continue;
            ++hidden_from;
            EXPECT_FALSE(map.named_from(from, static_cast<std::uint16_t>(qube)));
            if (!map.reaches(from, static_cast<std::uint16_t>(qube))) continue;
            const Leg leg = map.leg(from, static_cast<std::uint16_t>(qube));
            EXPECT_TRUE(leg.hidden);
            EXPECT_GE(leg.hops.size(), 2u);
            expect_flyable(map, leg);
        }
        // QUBEEN itself is one of them: there, `jump qube` finds the ship's own system.
        EXPECT_FALSE(
            map.named_from(static_cast<std::uint16_t>(qubeen), static_cast<std::uint16_t>(qube)));
        EXPECT_GT(hidden_from, 0);
    }
}

TEST(TravelMap, EveryLegIsFlownHopByHop) {
    for (const std::uint16_t g : {1, 8}) {
        for (const bool sneak : {false, true}) {
            SCOPED_TRACE("galaxy " + std::to_string(g) + (sneak ? ", sneaks" : ", jumps"));
            const TravelMap map(generate_galaxy(g), sneak);
            const Galaxy& galaxy = map.galaxy();
            // Every fifth system, to every system it reaches.
            for (std::uint16_t from = 0; from < SYSTEM_COUNT; from += 5) {
                for (std::uint16_t to : map.reachable(from)) {
                    const Leg leg = map.leg(from, to);
                    ASSERT_NO_FATAL_FAILURE(expect_flyable(map, leg));
                    ASSERT_EQ(leg.hops.size(), map.hop_count(from, to));
                    ASSERT_EQ(leg.jump_distance, map.jump_distance(from, to));
                    // A system in reach whose name finds it is one hop away.
                    const std::uint16_t d =
                        system_distance(galaxy.systems[from], galaxy.systems[to]);
                    if (map.named_from(from, to) && d <= (sneak ? SNEAK_FUEL : TANK_SIZE)) {
                        ASSERT_EQ(leg.hops.size(), 1u);
                    }
                    // The ways round that arrive later are flown just as well. Every leg has
                    // one of two hops more, a hop out and back on the way.
                    ASSERT_NE(map.walk_distance(from, to,
                                                static_cast<std::uint16_t>(leg.hops.size() + 2)),
                              TravelMap::NO_WAY);
                    for (std::uint16_t more = 1; more <= 4; ++more) {
                        const auto hops = static_cast<std::uint16_t>(leg.hops.size() + more);
                        const std::uint16_t burnt = map.walk_distance(from, to, hops);
                        if (burnt == TravelMap::NO_WAY) continue;
                        const Leg round = map.walk(from, to, hops);
                        ASSERT_EQ(round.hops.size(), hops);
                        ASSERT_EQ(round.jump_distance, burnt);
                        ASSERT_NO_FATAL_FAILURE(expect_flyable(map, round));
                    }
                }
            }
        }
    }
}

TEST(TravelMap, ATwoHopWayBurnsTheLeastFuelAndTiesGoToTheLowerIndex) {
    // Every system two hops from every fifth one, against every system between: by the least
    // fuel burnt; of ways that burn as much, the one whose waypoint the first hop reaches on
    // the least fuel, then the waypoint of the lowest index (for sneaks, which burn none, the
    // lowest index).
    for (const bool sneak : {false, true}) {
        SCOPED_TRACE(sneak ? "sneaks" : "jumps");
        const TravelMap map(generate_galaxy(1), sneak);
        const Galaxy& galaxy = map.galaxy();
        const std::uint16_t reach = sneak ? SNEAK_FUEL : TANK_SIZE;
        auto hop = [&](std::uint16_t a, std::uint16_t b) {
            return map.named_from(a, b) &&
                   system_distance(galaxy.systems[a], galaxy.systems[b]) <= reach;
        };
        int ways = 0;
        for (std::uint16_t from = 0; from < SYSTEM_COUNT; from += 5) {
            for (const std::uint16_t to : map.reachable(from)) {
                if (map.hop_count(from, to) != 2) continue;
                std::uint32_t least = UINT32_MAX, least_first = UINT32_MAX;
                std::uint16_t by = 0;
                for (std::uint16_t a = 0; a < SYSTEM_COUNT; ++a) {
                    if (a == from || a == to || !hop(from, a) || !hop(a, to)) continue;
                    const std::uint32_t first =
                        sneak ? 0 : system_distance(galaxy.systems[from], galaxy.systems[a]);
                    const std::uint32_t burnt =
                        first +
                        (sneak ? 0 : system_distance(galaxy.systems[a], galaxy.systems[to]));
                    if (burnt < least || (burnt == least && first < least_first)) {
                        least = burnt;
                        least_first = first;
                        by = a;
                    }
                }
                const Leg leg = map.leg(from, to);
                ASSERT_EQ(leg.jump_distance, least) << from << " to " << to;
                ASSERT_EQ(leg.hops[0].to, by) << from << " to " << to;
                ++ways;
            }
        }
        EXPECT_GT(ways, 0);
    }
    // Lave to Qutiri, 9.6 LY: by Zaonce, 5.7 + 4.7 = 10.4 LY.
    const TravelMap jumps(generate_galaxy(1), false);
    const int qutiri = system_index(jumps.galaxy(), "QUTIRI");
    EXPECT_EQ(jumps.jump_distance(7, static_cast<std::uint16_t>(qutiri)), 104);
}

// A way round of exactly three hops, against every such way: the least fuel burnt; of ways
// that burn as much, the one whose last hop leaves the system of the lowest index, and so back
// along the way to it.
TEST(TravelMap, AWayRoundBurnsTheLeastFuelAndTiesGoToTheLowerIndexLast) {
    const TravelMap map(generate_galaxy(1), false);
    const Galaxy& galaxy = map.galaxy();
    auto d = [&](std::uint16_t a, std::uint16_t b) {
        return system_distance(galaxy.systems[a], galaxy.systems[b]);
    };
    auto hop = [&](std::uint16_t a, std::uint16_t b) {
        return a != b && map.named_from(a, b) && d(a, b) <= TANK_SIZE;
    };
    int ways = 0;
    for (std::uint16_t from = 0; from < SYSTEM_COUNT; from += 17) {
        for (const std::uint16_t to : map.reachable(from)) {
            // The best two-hop way to each system, by the same rule: least fuel, then the
            // waypoint of the lowest index.
            std::array<std::uint32_t, SYSTEM_COUNT> two;
            std::array<std::uint16_t, SYSTEM_COUNT> two_by{};
            two.fill(UINT32_MAX);
            for (std::uint16_t a = 0; a < SYSTEM_COUNT; ++a) {
                if (!hop(from, a)) continue;
                for (std::uint16_t b = 0; b < SYSTEM_COUNT; ++b) {
                    if (!hop(a, b)) continue;
                    if (d(from, a) + d(a, b) < two[b]) {
                        two[b] = d(from, a) + d(a, b);
                        two_by[b] = a;
                    }
                }
            }
            std::uint32_t least = UINT32_MAX;
            std::uint16_t last = 0;
            for (std::uint16_t b = 0; b < SYSTEM_COUNT; ++b) {
                if (two[b] == UINT32_MAX || !hop(b, to)) continue;
                if (two[b] + d(b, to) < least) {
                    least = two[b] + d(b, to);
                    last = b;
                }
            }
            if (least == UINT32_MAX) continue;
            ASSERT_EQ(map.walk_distance(from, to, 3), least) << from << " to " << to;
            const Leg leg = map.walk(from, to, 3);
            ASSERT_EQ(leg.hops.size(), 3u);
            ASSERT_EQ(leg.hops[1].to, last) << from << " to " << to;
            ASSERT_EQ(leg.hops[0].to, two_by[last]) << from << " to " << to;
            ++ways;
        }
    }
    EXPECT_GT(ways, 100);
}

TEST(TravelMap, WhatAFullTankReachesFromLave) {
    // The six systems the local chart lists around Lave, each one jump away: Diso 3.6 LY,
    // Leesti 3.8, Reorte 4.4, Zaonce 5.7, Orerve 6.8, Riedquat 7.0.
    const TravelMap map(generate_galaxy(1), false);
    const Galaxy& galaxy = map.galaxy();
    const std::pair<const char*, std::uint16_t> near[] = {{"DISO", 36},   {"LEESTI", 38},
                                                          {"REORTE", 44}, {"ZAONCE", 57},
                                                          {"ORERVE", 68}, {"RIEDQUAT", 70}};
    for (const auto& [name, distance] : near) {
        const int to = system_index(galaxy, name);
        ASSERT_GE(to, 0) << name;
        EXPECT_EQ(map.hop_count(7, static_cast<std::uint16_t>(to)), 1) << name;
        EXPECT_EQ(map.jump_distance(7, static_cast<std::uint16_t>(to)), distance) << name;
    }
    // Beyond a tank it takes more: Qutiri is 9.6 LY off.
    const int qutiri = system_index(galaxy, "QUTIRI");
    EXPECT_GE(map.hop_count(7, static_cast<std::uint16_t>(qutiri)), 2);
    // No system reaches itself.
    EXPECT_FALSE(map.reaches(7, 7));
}

TEST(TravelMap, ASystemAloneReachesNothingByJumps) {
    // ORESRATI, system 162 of galaxy 8, has no system within 7.0 LY; a sneak reaches out.
    const Galaxy& galaxy = generate_galaxy(8);
    EXPECT_STREQ(galaxy.systems[162].name, "ORESRATI");
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
        if (i != 162) {
            ASSERT_GT(system_distance(galaxy.systems[162], galaxy.systems[i]), TANK_SIZE);
        }
    }
    EXPECT_TRUE(TravelMap(galaxy, false).reachable(162).empty());
    EXPECT_FALSE(TravelMap(galaxy, true).reachable(162).empty());
}

}  // namespace
