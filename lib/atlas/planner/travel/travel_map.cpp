// The ways between systems: names as the game's lookup finds them, and the shortest chains.
#include "planner/travel/travel_map.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

#include "galaxy/distance.h"
#include "io/words.h"
#include "navigation/travel.h"
#include "ship/ship.h"

TravelMap::TravelMap(const Galaxy& galaxy, bool sneak)
    : galaxy_(&galaxy), sneak_(sneak), ways_(SYSTEM_COUNT), walks_(SYSTEM_COUNT) {
    const StarSystem* systems = galaxy.systems;
    for (std::uint16_t b = 0; b < SYSTEM_COUNT; ++b) {
        // The lookup takes the nearest of the systems whose names the word begins: a name that
        // begins no other finds its system from anywhere, and only the rest are looked up from
        // every system (most names begin no other).
        bool alone = true;
        for (std::uint16_t c = 0; c < SYSTEM_COUNT && alone; ++c)
            alone = c == b || !is_prefix(systems[b].name, systems[c].name);
        for (std::uint16_t a = 0; a < SYSTEM_COUNT; ++a) {
            if (a != b && (alone || find_system(galaxy, a, systems[b].name) == b))
                named_[a][b / 64] |= std::uint64_t{1} << (b % 64);
        }
    }
    // A hop goes as far as a full tank, or as far as a sneak is lent fuel for.
    const std::uint16_t reach = sneak ? SNEAK_FUEL : TANK_SIZE;
    hops_out_.resize(SYSTEM_COUNT);
    for (std::uint16_t a = 0; a < SYSTEM_COUNT; ++a) {
        for (std::uint16_t b = 0; b < SYSTEM_COUNT; ++b) {
            if (!named_from(a, b)) continue;
            const std::uint16_t d = system_distance(systems[a], systems[b]);
            if (d <= reach) hops_out_[a].push_back({b, d});
        }
    }
}

const TravelMap::Ways& TravelMap::ways(std::uint16_t from) const {
    Ways& w = ways_[from];
    if (w.found) return w;
    w.found = true;
    // The shortest chain to every other system: the fewest hops, then the least fuel burnt
    // (sneaks burn none). Systems are settled in a fixed order (the lowest cost first, then the
    // lower table index) and a chain is replaced only by a cheaper one, so every build plans the
    // same chains. Two jumps can burn a tenth or two less than one, distances being rounded; one
    // jump is still the way to a system in reach, as a player would fly it.
    std::array<std::uint32_t, SYSTEM_COUNT> cost;
    cost.fill(UINT32_MAX);
    std::array<bool, SYSTEM_COUNT> done{};
    cost[from] = 0;
    // The next to settle: the least cost, then the lowest index, on top (a cost overtaken by a
    // cheaper one is left in and passed over).
    using Entry = std::pair<std::uint32_t, std::uint16_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> next;
    next.push({0, from});
    while (!next.empty()) {
        const std::uint16_t a = next.top().second;
        next.pop();
        if (done[a]) continue;
        done[a] = true;
        for (const auto [b, d] : hops_out_[a]) {
            // Fuel in the low 16 bits, hops above them: hops decide, then fuel.
            const std::uint32_t step = (1u << 16) + (sneak_ ? 0u : d);
            if (!done[b] && cost[a] + step < cost[b]) {
                cost[b] = cost[a] + step;
                w.before[b] = a;
                w.hops[b] = static_cast<std::uint16_t>(w.hops[a] + 1);
                w.fuel[b] = sneak_ ? 0 : static_cast<std::uint16_t>(w.fuel[a] + d);
                next.push({cost[b], b});
            }
        }
    }
    for (std::uint16_t t = 0; t < SYSTEM_COUNT; ++t) {
        if (t != from && w.hops[t] != 0) w.reachable.push_back(t);
    }
    return w;
}

Leg TravelMap::leg(std::uint16_t from, std::uint16_t to) const {
    const Ways& w = ways(from);
    return leg_back(from, to, w.hops[to],
                    [&](std::uint16_t at, std::uint16_t) { return w.before[at]; });
}

const TravelMap::Walks& TravelMap::walks(std::uint16_t from, std::uint16_t hops) const {
    Walks& w = walks_[from];
    // Layer h from layer h - 1: every hop out of every system reached by h - 1 hops.
    while (w.fuel.size() < hops) {
        std::array<std::uint16_t, SYSTEM_COUNT> reached;
        if (w.fuel.empty()) {
            reached.fill(NO_WAY);
            reached[from] = 0;
        } else {
            reached = w.fuel.back();
        }
        std::array<std::uint16_t, SYSTEM_COUNT> fuel, before{};
        fuel.fill(NO_WAY);
        for (std::uint16_t a = 0; a < SYSTEM_COUNT; ++a) {
            if (reached[a] == NO_WAY) continue;
            for (const auto [b, hop] : hops_out_[a]) {
                const std::uint16_t d = sneak_ ? 0 : hop;
                if (reached[a] + d < fuel[b]) {
                    fuel[b] = static_cast<std::uint16_t>(reached[a] + d);
                    before[b] = a;
                }
            }
        }
        w.fuel.push_back(fuel);
        w.before.push_back(before);
    }
    return w;
}

std::uint16_t TravelMap::walk_distance(std::uint16_t from, std::uint16_t to,
                                       std::uint16_t hops) const {
    if (hops == 0 || from == to) return NO_WAY;
    return walks(from, hops).fuel[hops - 1][to];
}

Leg TravelMap::walk(std::uint16_t from, std::uint16_t to, std::uint16_t hops) const {
    const Walks& w = walks(from, hops);
    return leg_back(from, to, hops,
                    [&](std::uint16_t at, std::uint16_t h) { return w.before[h - 1][at]; });
}

std::uint16_t TravelMap::distance(std::uint16_t a, std::uint16_t b) const {
    return system_distance(galaxy_->systems[a], galaxy_->systems[b]);
}

const TravelMap& GalaxyMaps::of(const Galaxy& galaxy, bool sneak) {
    auto kept = std::find_if(maps_.begin(), maps_.end(),
                             [&](const Maps& m) { return m.galaxy == &galaxy; });
    if (kept == maps_.end()) kept = maps_.insert(maps_.end(), Maps{&galaxy, nullptr, nullptr});
    std::unique_ptr<TravelMap>& map = sneak ? kept->sneaks : kept->jumps;
    if (!map) map = std::make_unique<TravelMap>(galaxy, sneak);
    return *map;
}
