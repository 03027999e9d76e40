// The best run from a new game: a search over stop, system, arrivals and fuel that keeps the
// most cash.
#include "planner/exact_run.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "io/output.h"
#include "market/market_generation.h"
#include "shell/game.h"
#include "shell/new_game.h"
#include "trade/trading.h"

namespace {

// Output that goes nowhere: a new game's greeting, which the planner has no use for.
class Discard final : public Sink {
  public:
    bool write(const char*, std::size_t) override { return true; }
};

// One stop reached with the most cash for its system, arrivals and fuel.
struct State {
    std::int32_t cash;  // once sold there, tenths
    std::uint16_t system;
    std::uint16_t arrival;  // arrivals so far: the market here is the one of this arrival
    std::uint16_t tank;
    std::int32_t before;  // the state of the stop before, -1 at the start
    Purchase bought;      // what was bought there for here
};

std::uint32_t key_of(std::uint16_t system, std::uint16_t arrival, std::uint16_t tank) {
    return std::uint32_t{system} | std::uint32_t{arrival} << 8 | std::uint32_t{tank} << 20;
}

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

ExactRun plan_exact_run(const TravelMap& map, const Start& start, const Generators& generators,
                        const Shape& shape) {
    const Galaxy& galaxy = map.galaxy();
    const std::uint16_t n = shape.stops;
    std::uint16_t longest = 1;
    for (std::uint16_t s = 0; s < SYSTEM_COUNT; ++s) {
        for (std::uint16_t t : map.reachable(s))
            longest = std::max(longest, map.hop_count(s, t));
    }
    // Arrival a finds the market of fluctuation bytes[a]: the first is arrival 1.
    std::vector<std::uint8_t> bytes =
        arrival_fluctuations(generators, std::size_t{n} * (longest + TravelMap::EXTRA_HOPS));
    bytes.insert(bytes.begin(), 0);
    auto market_at = [&](std::uint16_t system, std::uint16_t arrival) {
        return generate_market(bytes[arrival], galaxy.systems[system]);
    };

    const Sold sold = sell_all(start.ship, start.market);
    // The most each good fetches at any market.
    SaleValues best_anywhere;
    for (std::uint16_t e = 0; e < 8; ++e) {
        for (int c = 0; c < MARKET_CLASSES; ++c) {
            const Market& m = market_of_class(e, c);
            for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
                best_anywhere.value[g] =
                    std::max<std::int64_t>(best_anywhere.value[g], 256 * m.price[g]);
                best_anywhere.lowest[g] = std::max(best_anywhere.lowest[g], m.price[g]);
            }
        }
    }
    // What is known of each market ahead of one state, by its economy and class.
    struct Ahead {
        std::uint32_t stamp = 0;
        std::int64_t bound = -1;
        bool solved = false;
        Purchase widest;
    };
    std::vector<Ahead> ahead(8 * MARKET_CLASSES);
    std::uint32_t stamp = 0;
    std::vector<State> states;
    states.push_back({sold.cash, start.system, 0, start.ship.fuel, -1, {}});
    std::vector<std::int32_t> layer{0};
    for (std::uint16_t k = 0; k < n; ++k) {
        // The richest states first, so that their bounds settle the targets early.
        std::sort(layer.begin(), layer.end(),
                  [&](std::int32_t a, std::int32_t b) { return states[a].cash > states[b].cash; });
        std::unordered_map<std::uint32_t, std::int32_t> reached;
        std::vector<std::int32_t> next;
        // The way of `hops` hops from state `from` to `t`: kept where it brings the most cash
        // for its system, arrivals and tank. `anywhere` bounds what any cargo from `here` earns.
        auto reach = [&](std::int32_t from, const State& x, std::uint16_t t, std::uint16_t hops,
                         const Market& here, std::int64_t anywhere) {
            const std::uint16_t d = map.walk_distance(x.system, t, hops);
            if (d == TravelMap::NO_WAY) return;
            const std::int32_t fuel = d > x.tank ? (d - x.tank) * FUEL_PRICE : 0;
            if (fuel > x.cash) return;
            const auto arrival = static_cast<std::uint16_t>(x.arrival + hops);
            const auto tank = static_cast<std::uint16_t>(d > x.tank ? 0 : x.tank - d);
            const std::uint32_t key = key_of(t, arrival, tank);
            const auto target = reached.find(key);
            // Most targets are already reached with more cash than even that bound allows.
            if (target != reached.end() && states[target->second].cash >= x.cash - fuel + anywhere)
                return;
            const std::uint16_t economy = galaxy.systems[t].economy;
            const int market_class = bytes[arrival] & (MARKET_CLASSES - 1);
            Ahead& a = ahead[economy * MARKET_CLASSES + market_class];
            if (a.stamp != stamp) a = {stamp, -1, false, {}};
            const SaleValues there = known_sale_values(market_of_class(economy, market_class));
            BuyLimits limits;
            limits.budget = x.cash;
            limits.hold = sold.hold;
            // Then the bound for this market.
            if (target != reached.end()) {
                if (a.bound < 0) a.bound = purchase_bound(here, there, limits) / 256;
                if (states[target->second].cash >= x.cash - fuel + a.bound) return;
            }
            if (!a.solved) {
                a.widest = choose_purchase(here, there, limits);
                a.solved = true;
            }
            // The best cargo with all the cash is the best with less, if it costs no more.
            Purchase bought = a.widest;
            if (bought.cost > x.cash - fuel) {
                limits.budget = x.cash - fuel;
                bought = choose_purchase(here, there, limits);
            }
            const std::int32_t cash = x.cash - fuel + static_cast<std::int32_t>(bought.gain / 256);
            if (target != reached.end()) {
                State& s = states[target->second];
                if (s.cash < cash) s = {cash, t, arrival, tank, from, bought};
            } else {
                reached.emplace(key, static_cast<std::int32_t>(states.size()));
                next.push_back(static_cast<std::int32_t>(states.size()));
                states.push_back({cash, t, arrival, tank, from, bought});
            }
        };
        for (std::int32_t from : layer) {
            const State x = states[from];
            const Market here = k == 0 ? after_selling(start.market, start.ship)
                                       : after_selling(market_at(x.system, x.arrival), x.bought);
            // First a bound for any market ahead, with the best price each good can fetch
            // anywhere: most targets are already reached with more cash than even that allows.
            BuyLimits limits;
            limits.budget = x.cash;
            limits.hold = sold.hold;
            const std::int64_t anywhere = purchase_bound(here, best_anywhere, limits) / 256;
            ++stamp;
            for (const std::uint16_t t : map.reachable(x.system)) {
                if (shape.loop && k + 1 == n && t != start.system) continue;
                const std::uint16_t fewest = map.hop_count(x.system, t);
                for (std::uint16_t hops = fewest; hops <= fewest + TravelMap::EXTRA_HOPS; ++hops)
                    reach(from, x, t, hops, here, anywhere);
            }
        }
        layer = std::move(next);
    }

    ExactRun result;
    if (layer.empty()) return result;
    std::int32_t best = layer.front();
    for (std::int32_t s : layer) {
        if (states[s].cash > states[best].cash) best = s;
    }
    std::vector<std::int32_t> chain;
    for (std::int32_t s = best; s >= 0; s = states[s].before)
        chain.push_back(s);
    std::reverse(chain.begin(), chain.end());
    result.found = true;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const State& s = states[chain[i]];
        result.cash.push_back(s.cash);
        result.arrival.push_back(s.arrival);
        if (i == 0) continue;
        const State& before = states[chain[i - 1]];
        result.run.legs.push_back(map.walk(before.system, s.system,
                                           static_cast<std::uint16_t>(s.arrival - before.arrival)));
        result.purchases.push_back(s.bought);
    }
    result.fluctuations.assign(bytes.begin() + 1, bytes.begin() + 1 + result.arrival.back());
    return result;
}
