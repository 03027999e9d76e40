// The page's engine: the game's library behind the calls of engine_calls.h that the page makes.
// Lines go in as bytes and the game's output comes back as bytes, exactly as the native game
// reads and writes them; the page decodes them for display. Besides the game, the engine
// answers what the page shows next to it (the ship, the galaxy, distances, the way to a
// system), so that the page never reads the transcript nor repeats a rule of the game.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "describe/system_report.h"
#include "engine_calls.h"
#include "engine_common.h"
#include "galaxy/distance.h"
#include "galaxy/galaxy.h"
#include "io/line_reader.h"
#include "io/output.h"
#include "io/words.h"
#include "market/commodities.h"
#include "navigation/travel.h"
#include "planner/plan/lines.h"
#include "planner/travel/travel_map.h"
#include "rows/atlas.h"
#include "shell/commands.h"
#include "shell/completion.h"
#include "shell/game.h"
#include "shell/new_game.h"
#include "shell/prompt_loop.h"

namespace {

using engines::append_json_text;
using engines::append_number;
using engines::data;

// The output of one line, where the page reads it. The engine's own flush after the line
// hands over the output's buffer, and the reply is read there, not copied (the copy was about
// a twentieth of the engine's time on a script, measured in `make bench-web`); a line whose
// output fills the buffer before that is gathered here whole. `gathered` is cleared, never
// freed, between lines: its room is that of the longest such reply so far.
class ReplySink final : public Sink {
  public:
    bool write(const char* data, std::size_t size) override {
        if (last && gathered.empty()) {
            reply = std::string_view(data, size);
        } else {
            gathered.append(data, size);
            reply = gathered;
        }
        return true;
    }
    // A new line: nothing written yet.
    void clear() {
        gathered.clear();
        reply = {};
        last = false;
    }
    std::string_view reply;  // valid until the next line is played
    std::string gathered;
    bool last = false;  // the next write is the engine's flush after the line
};

// The one game of the page; the page's script holds no pointer of its own.
struct WebGame {
    Game game{};
    ReplySink sink;
    Output out{sink};
};
std::unique_ptr<WebGame> web;

// The first bytes of the line being played, completed or looked up: the line rule needs no
// more of a line than this, so however long a line is, the page hands over these and its
// length, and nothing the page sends can overrun a buffer of the engine.
char typed[WORD_LEN];

Completions found;  // the last completion's candidates

LineState state;
ChartView chart;
Route route;
PlanInput plan_start;  // the game, for the planner's engine

// The ways between the systems of each galaxy, made when a route first needs them and kept: by
// jumps within a tank, and by sneaks.
GalaxyMaps maps;

bool chart_is_current(const Game& g) {
    return state.chart_draws > 0 && chart.galaxy_number == g.galaxy_number &&
           chart.home == g.dock.current_system && chart.range == g.ship.fuel;
}

// The line state after the line just played: everything the page shows beside the transcript.
void fill_state() {
    const Game& g = web->game;
    state.reply = web->sink.reply.data();
    state.reply_size = static_cast<std::uint32_t>(web->sink.reply.size());
    state.ended = game_ended(g) ? 1 : 0;
    state.galaxy_number = g.galaxy_number;
    state.system = g.dock.current_system;
    state.cash = g.ship.cash;
    state.fuel = g.ship.fuel;
    state.holdspace = g.ship.holdspace;
    state.native_generator = g.generators.native_generator;
    state.chart_changed = chart_is_current(g) ? 0 : 1;
    for (std::uint16_t i = 0; i < GOODS_COUNT; ++i) {
        state.cargo[i] = g.ship.cargo[i];
        state.stock[i] = g.dock.current_market.quantity[i];
        state.price[i] = g.dock.current_market.price[i];
    }
}

// The line in `typed`, `length` bytes long, as the game's line rule makes it.
LineStatus typed_line(char (&line)[WORD_LEN], std::size_t length) {
    std::memcpy(line, typed, WORD_LEN);
    return finish_line(line, length, true);
}

void fill_distances(std::uint16_t (&to)[SYSTEM_COUNT], const Galaxy& galaxy, std::uint16_t from) {
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i)
        to[i] = system_distance(galaxy.systems[from], galaxy.systems[i]);
}

// ---- The way to a system. ----

const TravelMap& travel_map(const Game& g, bool sneak) {
    return maps.of(*g.galaxy, sneak);
}

// How `to` is reached from `from` with the ship's fuel: the one rule of the chart's reach and
// of the routes. One line where the whole name typed at `from` finds `to` by the game's own
// lookup and a sneak's range takes the ship there, a jump where the fuel does; steps where
// sneaks reach it in no more than a route holds; else nowhere.
Reach reach_of(const Game& g, std::uint16_t from, std::uint16_t to) {
    if (from == to) return Reach::Here;
    const Galaxy& galaxy = *g.galaxy;
    const std::uint16_t d = system_distance(galaxy.systems[from], galaxy.systems[to]);
    if (d <= SNEAK_FUEL && find_system(galaxy, from, galaxy.systems[to].name) == to)
        return d <= g.ship.fuel ? Reach::Jump : Reach::Sneak;
    const TravelMap& sneaks = travel_map(g, true);
    if (!sneaks.reaches(from, to) || sneaks.hop_count(from, to) > ROUTE_MOST) return Reach::Nowhere;
    return d > SNEAK_FUEL ? Reach::BeyondSneak : Reach::Hidden;
}

void add_step(std::uint16_t to, const std::string& line) {
    RouteStep& step = route.steps[route.count++];
    step.to = to;
    std::memset(step.line, 0, WORD_LEN);
    std::memcpy(step.line, line.data(), line.size());  // 11 bytes at most: "sn " and a name
}

// The steps where no line reaches `to`: jumps all the way where the fuel in the tank takes
// the ship there, sneaks otherwise, each flown as a jump where the fuel left reaches.
void add_steps(const Game& g, std::uint16_t from, std::uint16_t to) {
    const TravelMap& jumps = travel_map(g, false);
    const bool by_jumps = jumps.reaches(from, to) && jumps.jump_distance(from, to) <= g.ship.fuel &&
                          jumps.hop_count(from, to) <= ROUTE_MOST;
    const Leg leg = (by_jumps ? jumps : travel_map(g, true)).leg(from, to);
    std::uint16_t fuel = g.ship.fuel;
    for (const Hop& hop : leg.hops) {
        const bool jump = hop.distance <= fuel;
        if (jump) fuel = static_cast<std::uint16_t>(fuel - hop.distance);
        add_step(hop.to, hop_line(*g.galaxy, {hop.to, hop.distance, !jump}));
    }
}

}  // namespace

extern "C" {

void qv_begin() {
    web = std::make_unique<WebGame>();
    start_new_game(web->game, web->out);
    write_prompt(web->game, web->out);
    web->sink.last = true;
    web->out.flush();
    fill_state();
}

const LineState* qv_state() {
    return &state;
}

char* qv_line_buffer() {
    return typed;
}

std::size_t qv_play(std::size_t length, int ended_by_feed) {
    if (!web) return 0;
    web->sink.clear();
    if (!game_ended(web->game)) {
        char line[WORD_LEN];
        std::memcpy(line, typed, WORD_LEN);
        const LineStatus status = finish_line(line, length, ended_by_feed != 0);
        play_line(web->game, web->out, status, line);
        web->sink.last = true;
        web->out.flush();
    }
    fill_state();
    return state.reply_size;
}

const ChartView* qv_chart() {
    if (!web) return &chart;
    const Game& g = web->game;
    chart.galaxy_number = g.galaxy_number;
    chart.home = g.dock.current_system;
    chart.range = g.ship.fuel;
    fill_distances(chart.distance, *g.galaxy, g.dock.current_system);
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i)
        chart.reach[i] = reach_of(g, g.dock.current_system, i);
    ++state.chart_draws;
    state.chart_changed = 0;
    return &chart;
}

int qv_destination(int from, std::size_t length) {
    if (!web || from < 0 || from >= SYSTEM_COUNT) return -1;
    char line[WORD_LEN];
    if (typed_line(line, length) != LineStatus::Line) return -1;
    const ParsedLine parsed = parse_line(line);  // as the dispatcher reads it
    if (parsed.row == 0 || command_table[parsed.row - 1].argument != Argument::SystemName)
        return -1;
    return find_system(*web->game.galaxy, static_cast<std::uint16_t>(from), parsed.rest);
}

const Route* qv_route(int from, int to) {
    route = Route{};
    route.from = from;
    route.to = to;
    route.reach = Reach::Nowhere;
    route.named = -1;
    if (!web || from < 0 || from >= SYSTEM_COUNT || to < 0 || to >= SYSTEM_COUNT) return &route;
    const Game& g = web->game;
    const Galaxy& galaxy = *g.galaxy;
    const auto a = static_cast<std::uint16_t>(from);
    const auto b = static_cast<std::uint16_t>(to);
    route.reach = reach_of(g, a, b);
    switch (route.reach) {
        case Reach::Here:
            add_step(b, system_line(Command::Info, galaxy, b));
            break;
        case Reach::Jump:
        case Reach::Sneak: {
            const std::uint16_t d = system_distance(galaxy.systems[a], galaxy.systems[b]);
            add_step(b, hop_line(galaxy, {b, d, route.reach == Reach::Sneak}));
            break;
        }
        case Reach::Hidden:
            route.named = find_system(galaxy, a, galaxy.systems[b].name);
            add_steps(g, a, b);
            break;
        case Reach::BeyondSneak:
            add_steps(g, a, b);
            break;
        case Reach::Nowhere:
            break;
    }
    return &route;
}

std::size_t qv_galaxy() {
    data.clear();
    if (!web) return 0;
    const Game& g = web->game;
    data += "{\"galaxy\":";
    append_number(data, static_cast<std::uint32_t>(g.galaxy_number));
    data += ",\"sneak\":";
    append_number(data, SNEAK_FUEL);
    const auto append_list = [](const char* key, const auto& names) {
        data += ",\"";
        data += key;
        data += "\":[";
        for (std::size_t i = 0; i < std::size(names); ++i) {
            if (i > 0) data += ',';
            append_json_text(data, names[i]);
        }
        data += ']';
    };
    append_list("economies", economy_names);
    append_list("governments", government_names);
    data += ",\"goods\":[";
    for (std::uint16_t i = 0; i < GOODS_COUNT; ++i) {
        if (i > 0) data += ',';
        data += '[';
        append_json_text(data, goods_name(i));
        data += ',';
        append_json_text(data, unit_names[goods_table[i].unit]);
        data += ']';
    }
    data += "],\"systems\":[";
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
        const StarSystem& s = g.galaxy->systems[i];
        if (i > 0) data += ',';
        data += '[';
        for (const std::uint16_t value :
             {s.x, s.y, s.economy, s.government, static_cast<std::uint16_t>(shown_tech_level(s))}) {
            append_number(data, value);
            data += ',';
        }
        append_json_text(data, s.name);
        data += ']';
    }
    data += "]}";
    return data.size();
}

// What Tab offers for the text before the cursor, `length` bytes with its first bytes in
// the line buffer: the candidates, one a line, in the data buffer; returns their size. A
// text too long for a line has none: the game would refuse the line whole.
std::size_t qv_complete(std::size_t length) {
    data.clear();
    found.count = 0;
    found.ends_the_line = false;
    if (!web || length > WORD_LEN - 1) return 0;
    char line[WORD_LEN];
    std::memcpy(line, typed, WORD_LEN);
    line[length] = '\0';
    complete_word(*web->game.galaxy, web->game.ship, web->game.dock, line, length, found);
    for (std::uint16_t i = 0; i < found.count; ++i) {
        data += found.words[i];
        data += '\n';
    }
    return data.size();
}

int qv_completion_ends_line() {
    return found.ends_the_line ? 1 : 0;
}

const PlanInput* qv_plan_start() {
    plan_start = PlanInput{};
    if (!web) return &plan_start;
    const Game& g = web->game;
    plan_start.galaxy_number = g.galaxy_number;
    plan_start.system = g.dock.current_system;
    plan_start.cash = g.ship.cash;
    plan_start.fuel = g.ship.fuel;
    plan_start.holdspace = g.ship.holdspace;
    for (std::uint16_t i = 0; i < GOODS_COUNT; ++i) {
        plan_start.cargo[i] = g.ship.cargo[i];
        plan_start.stock[i] = g.dock.current_market.quantity[i];
        plan_start.price[i] = g.dock.current_market.price[i];
    }
    plan_start.generators = g.generators;
    return &plan_start;
}

}  // extern "C"
