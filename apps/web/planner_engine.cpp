// The planner's engine: the trade planner behind the calls of engine_calls.h that the page's worker
// makes. It has no game of its own: it plans from the plan input that the page copies into it
// from the page's engine.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine_calls.h"
#include "engine_common.h"
#include "galaxy/galaxy.h"
#include "json/json_writer.h"
#include "json/run_json.h"
#include "market/commodities.h"
#include "market/market_generation.h"
#include "planner/report/report.h"
#include "planner/search/playing.h"
#include "random/generators.h"
#include "shell/game.h"
#include "shell/new_game.h"
#include "ship/ship.h"

namespace {

using engines::data;

PlanInput plan_from;  // what the page handed over
GalaxyMaps maps;      // the page plans again and again: each galaxy's ways worked out once

// The plan input as the game it stands for, or, when no game can be so, why: the planner goes
// on from it as from a game's lines.
struct GameOrWhy {
    std::optional<Game> game;
    std::string why;
};
GameOrWhy game_of(const PlanInput& s) {
    const auto nowhere = [](const char* why) {
        return GameOrWhy{std::nullopt, std::string("no game stands where the plan starts: ") + why};
    };
    if (s.galaxy_number < 1 || s.galaxy_number > GALAXY_COUNT || s.system < 0 ||
        s.system >= SYSTEM_COUNT)
        return nowhere("no such galaxy or system");
    if (s.fuel < 0 || s.fuel > TANK_SIZE || s.holdspace < 0 || s.holdspace > UINT16_MAX)
        return nowhere("the fuel or the hold is out of range");
    if (!generators_in_range(s.generators)) return nowhere("the generators are out of range");
    Ship ship{};
    ship.cash = s.cash;
    ship.fuel = static_cast<std::uint16_t>(s.fuel);
    ship.holdspace = static_cast<std::uint16_t>(s.holdspace);
    Dock dock{};
    dock.current_system = static_cast<std::uint16_t>(s.system);
    // The hold command sets the free hold and the tonnes aboard together, to at most 65535.
    std::int64_t tonnes = s.holdspace;
    for (std::uint16_t i = 0; i < GOODS_COUNT; ++i) {
        for (const std::int32_t v : {s.cargo[i], s.stock[i], s.price[i]})
            if (v < 0 || v > UINT16_MAX) return nowhere("a cargo, stock or price is out of range");
        ship.cargo[i] = static_cast<std::uint16_t>(s.cargo[i]);
        dock.current_market.quantity[i] = static_cast<std::uint16_t>(s.stock[i]);
        dock.current_market.price[i] = static_cast<std::uint16_t>(s.price[i]);
        if (takes_hold_room(i)) tonnes += s.cargo[i];
    }
    if (tonnes > UINT16_MAX) return nowhere("the cargo and the free hold pass any hold");
    // Trading moves a market's stock, never its prices: they are those of one fluctuation of
    // the system's market (and so never 0, which a sale would divide by).
    const auto galaxy = static_cast<std::uint16_t>(s.galaxy_number);
    const StarSystem& system = generate_galaxy(galaxy).systems[dock.current_system];
    bool priced = false;
    for (int f = 0; f < 256 && !priced; ++f) {
        const Market m = generate_market(static_cast<std::uint8_t>(f), system);
        priced = std::equal(m.price, m.price + GOODS_COUNT, dock.current_market.price);
    }
    if (!priced) return nowhere("the prices are no market's of that system");
    return {game_at(galaxy, dock, ship, s.generators), ""};
}

// A plan from the input, as the atlas writes it (run-json); or a refusal of an input no game
// can be at, or of a shape the planner does not plan.
std::size_t plan(int stops, int loop, int sneak, bool exact, int detours) {
    const GameOrWhy from = game_of(plan_from);
    const std::optional<Game>& game = from.game;
    Shape shape;
    shape.stops = static_cast<std::uint16_t>(std::clamp(stops, 0, int{UINT16_MAX}));
    shape.loop = loop != 0;
    shape.sneak = sneak != 0;
    shape.detours = static_cast<std::uint16_t>(std::clamp(
        detours < 0 && shape.stops <= MOST_STOPS ? DEFAULT_DETOURS[shape.stops] : detours, 0,
        int{UINT16_MAX}));
    const std::string why = game ? shape_refusal(shape) : from.why;
    if (!why.empty()) {
        JsonWriter w;
        w.begin_object();
        w.key("found").value(false);
        w.key("refused").value(true);
        w.key("reason").value(why);
        w.end_object();
        data = w.text();
        data.pop_back();  // the line feed that ends the document
        return data.size();
    }
    RunRequest request;
    request.start = start_of_game(*game);
    request.fluctuation.reset();  // the market the page's game shows
    request.shape = shape;
    request.exact = exact;
    request.after = game;
    data = run_json(plan_report(request, maps));
    data.pop_back();  // the line feed that ends the document
    return data.size();
}

}  // namespace

extern "C" {

PlanInput* qv_plan_input() {
    return &plan_from;
}

std::size_t qv_plan(int stops, int loop, int sneak) {
    return plan(stops, loop, sneak, false, 0);
}

std::size_t qv_exact_plan(int stops, int loop, int sneak, int detours) {
    return plan(stops, loop, sneak, true, detours);
}

}  // extern "C"
