// The ways between the systems of a galaxy: which system a name finds from where, and the
// shortest chain of jumps (or of sneaks) from one trading stop to the next. The ways out of a
// system are worked out when first asked for, so a map is not to be shared between threads.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "galaxy/galaxy.h"
#include "galaxy/star_system.h"

// One flight: a jump on fuel or a free sneak, to a system that its full name finds from the
// system the flight leaves.
struct Hop {
    std::uint16_t to = 0;
    std::uint16_t distance = 0;  // tenths of a light year
    bool sneak = false;
};

// The way from one trading stop to the next: one hop, or several when the target is beyond a
// tank or when its name finds another system from where the leg starts.
struct Leg {
    std::uint16_t from = 0;
    std::uint16_t to = 0;
    std::vector<Hop> hops;
    std::uint16_t jump_distance = 0;  // tenths flown on fuel, over all the hops
    bool hidden = false;              // `jump NAME` from `from` finds another system, or none
};

class TravelMap {
  public:
    // The ways of `galaxy`: with `sneak`, every hop is a sneak (free, up to 66.6 LY); without,
    // every hop is a jump within a full tank.
    TravelMap(const Galaxy& galaxy, bool sneak);

    const Galaxy& galaxy() const { return *galaxy_; }
    bool sneak() const { return sneak_; }

    // True when the full name of `to` typed at `from` (another system) finds `to`.
    bool named_from(std::uint16_t from, std::uint16_t to) const {
        return named_[from][to / 64] >> (to % 64) & 1;
    }

    // Whether a leg from `from` reaches `to` (never from a system to itself).
    bool reaches(std::uint16_t from, std::uint16_t to) const {
        return from != to && ways(from).hops[to] != 0;
    }
    // For a reachable `to`: the hops of the leg and the tenths it flies on fuel.
    std::uint16_t hop_count(std::uint16_t from, std::uint16_t to) const {
        return ways(from).hops[to];
    }
    std::uint16_t jump_distance(std::uint16_t from, std::uint16_t to) const {
        return ways(from).fuel[to];
    }
    // The systems a leg from `from` reaches, in table order.
    const std::vector<std::uint16_t>& reachable(std::uint16_t from) const {
        return ways(from).reachable;
    }

    // The leg from `from` to a reachable `to`.
    Leg leg(std::uint16_t from, std::uint16_t to) const;

    // Ways of exactly `hops` hops: a way round, which may pass a system more than once,
    // arrives later than the fewest hops do. The tenths the one that burns least flies on
    // fuel, or NO_WAY; and that way as a leg.
    static constexpr std::uint16_t NO_WAY = UINT16_MAX;
    std::uint16_t walk_distance(std::uint16_t from, std::uint16_t to, std::uint16_t hops) const;
    Leg walk(std::uint16_t from, std::uint16_t to, std::uint16_t hops) const;

  private:
    // Every way out of one system: the shortest chains to each system, as a tree.
    struct Ways {
        bool found = false;
        std::array<std::uint16_t, SYSTEM_COUNT> fuel{};    // tenths flown on fuel
        std::array<std::uint16_t, SYSTEM_COUNT> hops{};    // 0: not reached
        std::array<std::uint16_t, SYSTEM_COUNT> before{};  // the system the last hop leaves
        std::vector<std::uint16_t> reachable;
    };
    // The ways out of `from`, worked out the first time they are asked for.
    const Ways& ways(std::uint16_t from) const;

    // For each number of hops from 1 on: the least tenths flown on fuel to each system by
    // exactly that many, and the system the last hop leaves; worked out as far as asked.
    struct Walks {
        std::vector<std::array<std::uint16_t, SYSTEM_COUNT>> fuel, before;
    };
    const Walks& walks(std::uint16_t from, std::uint16_t hops) const;

    // The leg of `hops` hops to `to`, followed back from it: `before(at, h)` is the system that
    // hop h (from 1) leaves to land at `at`.
    template <typename Before>
    Leg leg_back(std::uint16_t from, std::uint16_t to, std::uint16_t hops, Before&& before) const {
        Leg leg;
        leg.from = from;
        leg.to = to;
        leg.hidden = !named_from(from, to);
        std::uint16_t at = to;
        for (std::uint16_t h = hops; h >= 1; --h) {
            const std::uint16_t b = before(at, h);
            const std::uint16_t d = distance(b, at);
            leg.hops.push_back({at, d, sneak_});
            if (!sneak_) leg.jump_distance = static_cast<std::uint16_t>(leg.jump_distance + d);
            at = b;
        }
        std::reverse(leg.hops.begin(), leg.hops.end());
        return leg;
    }
    std::uint16_t distance(std::uint16_t a, std::uint16_t b) const;

    const Galaxy* galaxy_;
    bool sneak_;
    std::array<std::array<std::uint64_t, SYSTEM_COUNT / 64>, SYSTEM_COUNT> named_{};
    // The single hops from each system, with the tenths each flies (worked out once: the
    // searches for the ways ask for them millions of times).
    struct HopOut {
        std::uint16_t to, distance;
    };
    std::vector<std::vector<HopOut>> hops_out_;
    mutable std::vector<Ways> ways_;
    mutable std::vector<Walks> walks_;
};

// The maps of each galaxy asked for, by jumps and by sneaks, each made when first asked for and
// kept with the ways worked out on it: a caller that plans again and again (the browser's
// engines) makes each once. Not to be shared between threads.
class GalaxyMaps {
  public:
    const TravelMap& of(const Galaxy& galaxy, bool sneak);

  private:
    struct Maps {
        const Galaxy* galaxy;
        std::unique_ptr<TravelMap> jumps, sneaks;
    };
    std::vector<Maps> maps_;  // one for each of the eight galaxies at most
};
