// The best run when every market is known: a search over stop, system and arrivals that keeps
// the most cash for the fuel in the tank.
#include "planner/exact_run.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "io/output.h"
#include "planner/markets.h"
#include "shell/game.h"
#include "shell/new_game.h"
#include "trade/trading.h"

namespace {

// Output that goes nowhere: a new game's greeting, which the planner has no use for.
class Discard final : public Sink {
  public:
    bool write(const char*, std::size_t) override { return true; }
};

// A stop reached: the ship there once its cargo is sold.
struct State {
    std::int64_t cash;  // once sold there, tenths
    std::int64_t kept;  // before the sale
    std::uint16_t system;
    std::uint16_t arrival;  // arrivals so far: the market here is the one of this arrival
    std::uint16_t tank;
    std::uint16_t hold;   // free tonnes before the sale
    std::int32_t before;  // the state of the stop before, -1 at the start
    bool dropped;         // a state found later does as well or better
    Purchase cargo;       // what arrived aboard, to sell here
    Purchase bought;      // what the stop before bought for here
};

// One state is no worse than another of the same stop, system and arrivals when its cash would
// still be as much once it had bought the other's extra fuel: cash pays for fuel at any dock,
// and buying fuel later never costs more.
bool no_worse(const State& a, std::int64_t cash, std::uint16_t tank) {
    const std::int64_t fuel_short = tank > a.tank ? std::int64_t{tank - a.tank} * FUEL_PRICE : 0;
    return a.cash - cash >= fuel_short;
}

// The most each good fetches at any market of any system: a bound on any sale.
SaleValues best_anywhere() {
    SaleValues best;
    for (std::uint16_t e = 0; e < ECONOMY_COUNT; ++e) {
        for (int c = 0; c < MARKET_CLASSES; ++c) {
            const SaleValues v = known_sale_values(market_of_class(e, c));
            for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
                best.value[g] = std::max(best.value[g], v.value[g]);
                best.highest[g] = std::max(best.highest[g], v.highest[g]);
                best.lowest[g] = std::max(best.lowest[g], v.lowest[g]);
                best.takes[g] = std::max(best.takes[g], v.takes[g]);
            }
        }
    }
    return best;
}

// The states of one stop, by system and arrival: each key holds the states no other beats.
class Layer {
  public:
    explicit Layer(std::vector<State>& states) : states_(states) {}

    // The key's states so far, none of which does worse than another.
    const std::vector<std::int32_t>* at(std::uint16_t system, std::uint16_t arrival) const {
        const auto found = keys_.find(key(system, arrival));
        return found == keys_.end() ? nullptr : &found->second;
    }
    // Whether a state of this cash and tank would do no better than one already here.
    bool beaten(std::uint16_t system, std::uint16_t arrival, std::int64_t cash,
                std::uint16_t tank) const {
        const std::vector<std::int32_t>* here = at(system, arrival);
        if (here == nullptr) return false;
        for (std::int32_t i : *here) {
            if (no_worse(states_[i], cash, tank)) return true;
        }
        return false;
    }
    void add(const State& s) {
        std::vector<std::int32_t>& here = keys_[key(s.system, s.arrival)];
        std::erase_if(here, [&](std::int32_t i) {
            if (!no_worse(s, states_[i].cash, states_[i].tank)) return false;
            states_[i].dropped = true;
            return true;
        });
        here.push_back(static_cast<std::int32_t>(states_.size()));
        states_.push_back(s);
    }
    // Every state kept, the richest first (then by system, arrival and tank, so that every
    // build goes through them in the same order).
    std::vector<std::int32_t> kept() const {
        std::vector<std::int32_t> all;
        for (const auto& [k, here] : keys_)
            all.insert(all.end(), here.begin(), here.end());
        std::sort(all.begin(), all.end(), [&](std::int32_t a, std::int32_t b) {
            const State& x = states_[a];
            const State& y = states_[b];
            if (x.cash != y.cash) return x.cash > y.cash;
            if (x.system != y.system) return x.system < y.system;
            if (x.arrival != y.arrival) return x.arrival < y.arrival;
            return x.tank < y.tank;
        });
        return all;
    }

  private:
    static std::uint32_t key(std::uint16_t system, std::uint16_t arrival) {
        return std::uint32_t{arrival} << 8 | system;
    }
    std::vector<State>& states_;
    std::unordered_map<std::uint32_t, std::vector<std::int32_t>> keys_;
};

}  // namespace

Generators new_game_generators(bool own) {
    Discard sink;
    const auto out = std::make_unique<Output>(sink);  // its buffer is large for a stack
    const auto game = std::make_unique<Game>();
    start_new_game(*game, *out);
    Generators g = game->generators;
    if (own) g.native_generator = 0;  // as `rand` switches it, drawing nothing
    return g;
}

std::vector<std::uint8_t> arrival_fluctuations(Generators generators, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::uint8_t& b : bytes)
        b = draw_byte(generators);
    return bytes;
}

PlannedRun plan_exact_run(const TravelMap& map, const Start& start, const Shape& shape) {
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
    std::vector<std::uint8_t> bytes =
        arrival_fluctuations(start.generators, std::size_t{n} * (longest + shape.detours));
    bytes.insert(bytes.begin(), 0);
    auto market_at = [&](std::uint16_t system, std::uint16_t arrival) -> const Market& {
        return market_of_class(galaxy.systems[system].economy, class_of(bytes[arrival]));
    };
    const SaleValues anywhere_values = best_anywhere();
    RuleMemo memo;

    std::vector<State> states;
    const Sold sold = sell_at_start(start);
    State first{};
    first.cash = sold.cash;
    first.kept = start.ship.cash;
    first.system = start.system;
    first.tank = start.ship.fuel;
    first.hold = start.ship.holdspace;
    first.before = -1;
    first.cargo = cargo_of(start.ship);
    states.push_back(first);
    std::vector<std::int32_t> layer{0};
    for (std::uint16_t k = 0; k < n && !layer.empty(); ++k) {
        Layer next(states);
        for (const std::int32_t from : layer) {
            if (states[from].dropped) continue;
            const State x = states[from];
            const Sold here =
                k == 0 ? sold : sell_cargo(x.kept, x.hold, x.cargo, market_at(x.system, x.arrival));
            // What any cargo from here could earn at the best prices anywhere: most targets are
            // already reached with more cash than even that allows.
            const std::int64_t anywhere =
                cargo_bound(rule_input(here, anywhere_values, 0, 0)) / FLUCTUATIONS;
            for (const std::uint16_t t : map.reachable(x.system)) {
                if (shape.loop && k + 1 == n && t != start.system) continue;
                const std::uint16_t fewest = map.hop_count(x.system, t);
                const Market* there_was = nullptr;
                SaleValues there;
                for (std::uint16_t hops = fewest; hops <= fewest + shape.detours; ++hops) {
                    const std::uint16_t d = map.walk_distance(x.system, t, hops);
                    if (d == TravelMap::NO_WAY) continue;
                    const std::int64_t fuel =
                        d > x.tank ? std::int64_t{d - x.tank} * FUEL_PRICE : 0;
                    if (fuel > here.cash) continue;
                    const auto arrival = static_cast<std::uint16_t>(x.arrival + hops);
                    const auto tank = static_cast<std::uint16_t>(d > x.tank ? 0 : x.tank - d);
                    if (next.beaten(t, arrival, here.cash - fuel + anywhere, tank)) continue;
                    if (there_was != &market_at(t, arrival)) {
                        there = known_sale_values(market_at(t, arrival));
                        there_was = &market_at(t, arrival);
                    }
                    const RuleInput input = rule_input(here, there, fuel, 0);
                    if (next.at(t, arrival) != nullptr &&
                        next.beaten(t, arrival, input.budget + cargo_bound(input) / FLUCTUATIONS,
                                    tank))
                        continue;
                    const Purchase& p = memo.choose(input);
                    State s{};
                    s.kept = input.budget - p.cost;
                    s.cash = input.budget + p.gain / FLUCTUATIONS;
                    if (next.beaten(t, arrival, s.cash, tank)) continue;
                    s.system = t;
                    s.arrival = arrival;
                    s.tank = tank;
                    s.hold = static_cast<std::uint16_t>(here.hold - p.tonnes);
                    s.before = from;
                    s.cargo = p;
                    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
                        s.cargo.count[g] =
                            static_cast<std::uint16_t>(p.count[g] + here.left.count[g]);
                    s.bought = p;
                    next.add(s);
                }
            }
        }
        layer = next.kept();
    }
    if (layer.empty()) return run;

    // The richest at the last stop, and the way back from it.
    std::vector<std::int32_t> chain;
    for (std::int32_t s = layer.front(); s >= 0; s = states[s].before)
        chain.push_back(s);
    std::reverse(chain.begin(), chain.end());
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const State& s = states[chain[i]];
        run.cash.push_back(s.cash);
        run.arrival.push_back(s.arrival);
        if (i == 0) continue;
        const State& before = states[chain[i - 1]];
        run.legs.push_back(map.walk(before.system, s.system,
                                    static_cast<std::uint16_t>(s.arrival - before.arrival)));
        run.purchases.push_back(s.bought);
    }
    run.fuel = plan_fuel(run.legs, start.ship.fuel);
    std::vector<SaleValues> next;
    for (std::size_t k = 1; k < chain.size(); ++k) {
        const State& s = states[chain[k]];
        next.push_back(known_sale_values(market_at(s.system, s.arrival)));
    }
    run.rule = RunRule(std::move(next), run.fuel);
    run.fluctuations.assign(bytes.begin() + 1, bytes.begin() + 1 + run.arrival.back());
    run.found = true;
    return run;
}
