// The best run when every market is known: a search over stop, system and arrivals that keeps
// the most cash for the fuel in the tank.
#include "planner/plan/exact_run.h"

#include <algorithm>
#include <unordered_map>

#include "planner/records/markets.h"
#include "planner/rule/rule_memo.h"
#include "trade/trading.h"

namespace {

// A stop reached, with the ship there before its cargo is sold.
struct State {
    std::int64_t cash;    // once sold there as the game sells it, tenths
    std::int64_t kept;    // before the sale
    std::int32_t before;  // the state of the stop before, -1 at the start
    std::int32_t next;    // the next state of the same stop, system and arrivals, or -1
    std::uint16_t system;
    std::uint16_t arrival;  // arrivals so far: the market here is the one of this arrival
    std::uint16_t tank;
    std::uint16_t hold;                            // free tonnes before the sale
    bool dropped;                                  // a state found later does as well or better
    bool cut;                                      // the sale here left some of the cargo aboard
    std::array<std::uint16_t, GOODS_COUNT> cargo;  // what arrived aboard, to sell here
};

// One state is no worse than another of the same stop, system and arrivals as no_worse_off
// says. A sale cut short at the cash's top leaves a cargo aboard, and another hold: such a
// state is compared only with one that carries the same.
bool no_worse(const State& a, const State& b) {
    if ((a.cut || b.cut) && (a.cargo != b.cargo || a.cut != b.cut)) return false;
    return no_worse_off(a.cash, a.tank, b.cash, b.tank);
}

// The most each good fetches at any market of a system of each economy, and of any system:
// bounds on any sale there.
std::array<SaleValues, ECONOMY_COUNT + 1> best_of_economies() {
    std::array<SaleValues, ECONOMY_COUNT + 1> best{};
    for (std::uint16_t e = 0; e < ECONOMY_COUNT; ++e) {
        for (int c = 0; c < MARKET_CLASSES; ++c) {
            const SaleValues v = known_sale_values(market_of_class(e, c));
            for (SaleValues* b : {&best[e], &best[ECONOMY_COUNT]}) {
                for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
                    b->value[g] = std::max(b->value[g], v.value[g]);
                    b->highest[g] = std::max(b->highest[g], v.highest[g]);
                    b->lowest[g] = std::max(b->lowest[g], v.lowest[g]);
                    b->takes[g] = std::max(b->takes[g], v.takes[g]);
                }
            }
        }
    }
    return best;
}

// Every way out of a system that a leg may take: each system it reaches, by its fewest hops or
// up to `detours` more, each number of hops the way that burns least; worked out for a system
// the first time a state there is expanded.
class WaysOut {
  public:
    struct Way {
        std::uint16_t to, hops, distance;  // tenths flown on fuel
        std::uint16_t economy;
    };
    WaysOut(const TravelMap& map, std::uint16_t detours) : map_(map), detours_(detours) {}

    const std::vector<Way>& from(std::uint16_t system) {
        std::vector<Way>& ways = ways_[system];
        if (!ways.empty() || done_[system]) return ways;
        done_[system] = true;
        for (const std::uint16_t t : map_.reachable(system)) {
            const std::uint16_t fewest = map_.hop_count(system, t);
            for (std::uint16_t hops = fewest; hops <= fewest + detours_; ++hops) {
                const std::uint16_t d = map_.walk_distance(system, t, hops);
                if (d != TravelMap::NO_WAY)
                    ways.push_back({t, hops, d, map_.galaxy().systems[t].economy});
            }
        }
        return ways;
    }

  private:
    const TravelMap& map_;
    std::uint16_t detours_;
    std::array<std::vector<Way>, SYSTEM_COUNT> ways_;
    std::array<bool, SYSTEM_COUNT> done_{};
};

// The states of one stop, by system and arrival: each key holds the states no other beats, in
// two lists, those whose sale was cut short at the cash's top apart (no state of the other
// list is compared with them), and the richest of the others beside its head, where most
// questions are answered.
class Layer {
  public:
    Layer(std::vector<State>& states, std::size_t arrivals)
        : states_(states),
          arrivals_(arrivals + 1),
          keys_(std::size_t{SYSTEM_COUNT} * (arrivals + 1)),
          floors_(keys_.size(), INT64_MIN) {}

    // Whether every state that could arrive at `system` on any arrival from `first` to `last`
    // with at most this cash, whatever its tank and its sale not cut short, does no better than
    // one already there: each key's floor is the most cash a state there beats with any tank.
    bool all_beaten(std::uint16_t system, std::uint16_t first, std::uint16_t last,
                    std::int64_t cash) const {
        const std::int64_t* floor = &floors_[index(system, 0)];
        for (std::uint16_t a = first; a <= last; ++a) {
            if (floor[a] < cash) return false;
        }
        return true;
    }

    // Whether every state that could arrive with at most this cash and tank, its sale not cut
    // short, does no better than one already here.
    bool beaten(std::uint16_t system, std::uint16_t arrival, std::int64_t cash,
                std::uint16_t tank) const {
        const std::size_t i = index(system, arrival);
        if (floors_[i] >= cash) return true;  // most questions end here, without a state read
        const Key& key = keys_[i];
        if (key.head[0] < 0) return false;
        const auto beats = [&](std::int64_t a_cash, std::uint16_t a_tank) {
            return no_worse_off(a_cash, a_tank, cash, tank);
        };
        if (beats(states_[key.richest].cash, states_[key.richest].tank)) return true;
        for (std::int32_t i = key.head[0]; i >= 0; i = states_[i].next) {
            if (beats(states_[i].cash, states_[i].tank)) return true;
        }
        return false;
    }
    // Whether this state does no better than one already here.
    bool beaten(const State& s) const {
        const Key& key = keys_[index(s.system, s.arrival)];
        if (!s.cut && key.richest >= 0 && no_worse(states_[key.richest], s)) return true;
        for (std::int32_t i = key.head[s.cut]; i >= 0; i = states_[i].next) {
            if (no_worse(states_[i], s)) return true;
        }
        return false;
    }
    void add(State s) {
        Key& key = keys_[index(s.system, s.arrival)];
        // Unlink the states the new one is no worse than: of its own list.
        std::int32_t* link = &key.head[s.cut];
        while (*link >= 0) {
            State& old = states_[*link];
            if (no_worse(s, old)) {
                old.dropped = true;
                *link = old.next;
            } else {
                link = &old.next;
            }
        }
        const auto added = static_cast<std::int32_t>(states_.size());
        s.next = key.head[s.cut];
        key.head[s.cut] = added;
        // The richest is dropped only by a state no poorer, which then takes its place.
        if (!s.cut &&
            (key.richest < 0 || states_[key.richest].dropped || s.cash > states_[key.richest].cash))
            key.richest = added;
        // It beats any state of at most this cash, whatever the other's tank: the fuel to fill
        // its own is what it could lack. A state that drops it beats all it beat.
        if (!s.cut) {
            std::int64_t& floor = floors_[index(s.system, s.arrival)];
            floor = std::max(floor, s.cash - fuel_cost(fuel_lacking(s.tank, TANK_SIZE)));
        }
        states_.push_back(s);
        added_.push_back(added);
    }
    // Every state kept, the richest first (then by system, arrival and tank, so that every
    // build goes through them in the same order).
    std::vector<std::int32_t> kept() const {
        std::vector<std::int32_t> all;
        for (const std::int32_t i : added_) {
            if (!states_[i].dropped) all.push_back(i);
        }
        std::sort(all.begin(), all.end(), [&](std::int32_t a, std::int32_t b) {
            const State& x = states_[a];
            const State& y = states_[b];
            if (x.cash != y.cash) return x.cash > y.cash;
            if (x.system != y.system) return x.system < y.system;
            if (x.arrival != y.arrival) return x.arrival < y.arrival;
            if (x.tank != y.tank) return x.tank < y.tank;
            return x.cargo < y.cargo;
        });
        return all;
    }

  private:
    struct Key {
        std::int32_t head[2] = {-1, -1};  // the states whose sale was not cut short, and those
        std::int32_t richest = -1;        // the richest of the first list
    };
    std::size_t index(std::uint16_t system, std::uint16_t arrival) const {
        return std::size_t{system} * arrivals_ + arrival;
    }
    std::vector<State>& states_;
    std::size_t arrivals_;
    std::vector<Key> keys_;
    std::vector<std::int64_t> floors_;  // by key: see all_beaten
    std::vector<std::int32_t> added_;
};

// What one state's cargo can earn at each market ahead, worked out once per state: a bound
// for any fuel, and the cash the rule's purchase brings for each fuel asked about.
class Prospects {
  public:
    Prospects()
        : stamp_(ECONOMY_COUNT * MARKET_CLASSES, 0), bound_(stamp_.size()), cash_(stamp_.size()) {}

    // A new state: what the ship has once sold, and the rule's memo.
    void start(const Sold& here, RuleMemo& memo) {
        ++now_;
        here_ = &here;
        memo_ = &memo;
    }

    // The most the cash could come to at any market of a system of economy `e`, or of any
    // system (`e` ECONOMY_COUNT), whatever the fuel.
    std::int64_t economy_bound(std::uint16_t e) {
        if (economy_stamp_[e] != now_) {
            economy_stamp_[e] = now_;
            static const std::array<SaleValues, ECONOMY_COUNT + 1> best = best_of_economies();
            RuleInput in = rule_input(*here_, best[e], 0, 0);
            in.room = NO_LIMIT;
            economy_bound_[e] = at_most_the_top(in.budget + cargo_bound(in) / FLUCTUATIONS);
        }
        return economy_bound_[e];
    }

    // The most the cash could come to at market `m` (an economy's class), whatever the fuel.
    std::int64_t bound(int m) {
        fresh(m);
        if (bound_[m] < 0) {
            RuleInput in = rule_input(*here_, values(m), 0, 0);
            in.room = NO_LIMIT;  // a bound for every budget up to the whole cash
            bound_[m] = at_most_the_top(in.budget + cargo_bound(in) / FLUCTUATIONS);
        }
        return bound_[m];
    }

    // The rule's purchase for market `m` with `fuel` (tenths of a credit) to pay first.
    const Purchase& bought(int m, std::int64_t fuel) {
        fresh(m);
        for (const auto& [f, p] : cash_[m]) {
            if (f == fuel) return p;
        }
        return cash_[m]
            .emplace_back(fuel, memo_->choose(rule_input(*here_, values(m), fuel, 0)))
            .second;
    }

  private:
    // The rule keeps every sale below the cash's top, so no state passes it.
    static std::int64_t at_most_the_top(std::int64_t cash) {
        return std::min<std::int64_t>(cash, CASH_MAX);
    }
    void fresh(int m) {
        if (stamp_[m] == now_) return;
        stamp_[m] = now_;
        bound_[m] = -1;
        cash_[m].clear();
    }
    static const SaleValues& values(int m) {
        static const std::vector<SaleValues> all = [] {
            std::vector<SaleValues> v;
            for (std::uint16_t e = 0; e < ECONOMY_COUNT; ++e)
                for (int c = 0; c < MARKET_CLASSES; ++c)
                    v.push_back(known_sale_values(market_of_class(e, c)));
            return v;
        }();
        return all[m];
    }

    std::uint32_t now_ = 0;
    std::array<std::uint32_t, ECONOMY_COUNT + 1> economy_stamp_{};
    std::array<std::int64_t, ECONOMY_COUNT + 1> economy_bound_{};
    std::vector<std::uint32_t> stamp_;
    std::vector<std::int64_t> bound_;
    std::vector<std::vector<std::pair<std::int64_t, Purchase>>> cash_;
    const Sold* here_ = nullptr;
    RuleMemo* memo_ = nullptr;
};

}  // namespace

bool no_worse_off(std::int64_t cash, std::uint16_t tank, std::int64_t other_cash,
                  std::uint16_t other_tank) {
    return cash - other_cash >= fuel_cost(fuel_lacking(tank, other_tank));
}

std::vector<std::uint8_t> arrival_fluctuations(Generators generators, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::uint8_t& b : bytes)
        b = draw_byte(generators);
    return bytes;
}

PlannedRun plan_exact_run(const TravelMap& map, const Start& start, const Shape& shape,
                          const SearchProgress& progress) {
    const Galaxy& galaxy = map.galaxy();
    const std::uint16_t n = shape.stops;
    PlannedRun run;
    run.galaxy = &galaxy;
    run.start = start;
    run.shape = shape;
    run.exact = true;

    std::uint16_t longest = 1;
    for (std::uint16_t s = 0; s < SYSTEM_COUNT; ++s) {
        for (std::uint16_t t : map.reachable(s))
            longest = std::max(longest, map.hop_count(s, t));
    }
    // Arrival a finds the market of fluctuation bytes[a]: the first is arrival 1.
    const std::size_t arrivals = std::size_t{n} * (longest + shape.detours);
    std::vector<std::uint8_t> bytes = arrival_fluctuations(start.generators, arrivals);
    bytes.insert(bytes.begin(), 0);
    RuleMemo memo;
    Prospects prospects;
    WaysOut ways(map, shape.detours);
    // What a state at stop k holds once its cargo is sold where it stands.
    const auto sold_at = [&](std::uint16_t k, const State& x) {
        if (k == 0) return sell_at_start(start);
        Purchase aboard;
        aboard.count = x.cargo;
        return sell_cargo(
            x.kept, x.hold, aboard,
            market_of_class(galaxy.systems[x.system].economy, class_of(bytes[x.arrival])));
    };

    std::vector<State> states;
    State first{};
    first.kept = start.ship.cash;
    first.cash = sell_at_start(start).cash;
    first.before = -1;
    first.next = -1;
    first.system = start.system;
    first.tank = start.ship.fuel;
    first.hold = start.ship.holdspace;
    first.cargo = cargo_of(start.ship).count;
    states.push_back(first);
    std::vector<std::int32_t> layer{0};
    // The last stop keeps only the best state found, which every later one must pass.
    std::int32_t best = -1;
    for (std::uint16_t k = 0; k < n && !layer.empty(); ++k) {
        const bool last = k + 1 == n;
        Layer next(states, arrivals);
        for (std::size_t i = 0; i < layer.size(); ++i) {
            if (progress && i % STATES_BETWEEN_PROGRESS == 0) progress(k, n, i, layer.size());
            const std::int32_t from = layer[i];
            if (states[from].dropped) continue;
            const State x = states[from];
            const Sold here = sold_at(k, x);
            prospects.start(here, memo);
            // What any cargo from here could earn at the best prices of any system: at the last
            // stop, most states are poorer than the best found even so.
            const std::int64_t anywhere = prospects.economy_bound(ECONOMY_COUNT);
            if (last && best >= 0 && anywhere <= states[best].cash) continue;
            const std::vector<WaysOut::Way>& out = ways.from(x.system);
            for (std::size_t w = 0; w < out.size(); ++w) {
                const WaysOut::Way& way = out[w];
                const std::uint16_t t = way.to;
                if (shape.loop && last && t != start.system) continue;
                // The ways to one system come together, by their hops: when every arrival they
                // could make there is already reached by a state that beats any cash the best
                // prices of its economy allow, whatever its tank, they all go at once.
                if (!last && (w == 0 || out[w - 1].to != t)) {
                    std::size_t end = w;
                    while (end + 1 < out.size() && out[end + 1].to == t)
                        ++end;
                    if (next.all_beaten(t, static_cast<std::uint16_t>(x.arrival + way.hops),
                                        static_cast<std::uint16_t>(x.arrival + out[end].hops),
                                        prospects.economy_bound(way.economy))) {
                        w = end;
                        continue;
                    }
                }
                const std::uint16_t d = way.distance;
                const std::int64_t fuel = fuel_cost(fuel_lacking(x.tank, d));
                // A hop within the tank, or a sneak, costs nothing, whatever the cash.
                if (fuel > 0 && fuel > here.cash) continue;
                const auto arrival = static_cast<std::uint16_t>(x.arrival + way.hops);
                const std::uint16_t tank = tank_after(x.tank, d);
                auto beaten = [&](std::int64_t cash) {
                    return last ? best >= 0 && cash <= states[best].cash
                                : next.beaten(t, arrival, cash, tank);
                };
                // Most targets are already reached with more cash than the best prices anywhere
                // allow, of the economy there, or of the market there.
                if (beaten(anywhere - fuel)) continue;
                if (beaten(prospects.economy_bound(way.economy) - fuel)) continue;
                const int m = way.economy * MARKET_CLASSES + class_of(bytes[arrival]);
                if (beaten(prospects.bound(m) - fuel)) continue;
                const Purchase& p = prospects.bought(m, fuel);
                State s{};
                s.kept = here.cash - fuel - p.cost;
                s.before = from;
                s.next = -1;
                s.system = t;
                s.arrival = arrival;
                s.tank = tank;
                s.hold = static_cast<std::uint16_t>(here.hold - p.tonnes);
                for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
                    s.cargo[g] = static_cast<std::uint16_t>(p.count[g] + here.left.count[g]);
                // The cash the game's own sale there comes to, all that is aboard, cut short
                // where the cash would pass its top: nothing is, when only the purchase is
                // aboard and its sale stays below the top (the rule keeps it within what the
                // market there takes), and the sale then brings in its cost and its gain.
                s.cash = here.cash - fuel + p.gain / FLUCTUATIONS;
                if (here.left.tonnes != 0 || here.left.count != Purchase{}.count ||
                    s.cash > CASH_MAX) {
                    const Sold there = sold_at(static_cast<std::uint16_t>(k + 1), s);
                    s.cash = there.cash;
                    s.cut = there.left.count != Purchase{}.count;
                }
                if (last ? beaten(s.cash) : next.beaten(s)) continue;
                if (last) {
                    best = static_cast<std::int32_t>(states.size());
                    states.push_back(s);
                } else {
                    next.add(s);
                }
            }
        }
        layer = last ? std::vector<std::int32_t>{} : next.kept();
    }
    if (progress) progress(n, n, 0, 0);
    if (best < 0) return run;

    // The way back from the best, and its purchases made again on the way out.
    std::vector<std::int32_t> chain;
    for (std::int32_t s = best; s >= 0; s = states[s].before)
        chain.push_back(s);
    std::reverse(chain.begin(), chain.end());
    std::vector<SaleValues> next_values;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const State& s = states[chain[i]];
        run.cash.push_back(s.cash);
        run.arrival.push_back(s.arrival);
        if (i == 0) continue;
        const State& before = states[chain[i - 1]];
        run.legs.push_back(map.walk(before.system, s.system,
                                    static_cast<std::uint16_t>(s.arrival - before.arrival)));
        next_values.push_back(known_sale_values(
            market_of_class(galaxy.systems[s.system].economy, class_of(bytes[s.arrival]))));
    }
    run.fuel = plan_fuel(run.legs, start.ship.fuel);
    run.rule = RunRule(std::move(next_values), run.fuel);
    for (std::uint16_t k = 0; k <= n; ++k) {
        const State& s = states[chain[k]];
        const Sold here = sold_at(k, s);
        Purchase aboard;
        aboard.count = s.cargo;
        run.sold.push_back(taken_by(aboard, here));
        if (k < n) run.purchases.push_back(memo.choose(run.rule.input(k, here)));
    }
    run.fluctuations.assign(bytes.begin() + 1, bytes.begin() + 1 + run.arrival.back());
    run.found = true;
    return run;
}
