// The browser edition's engine: the game's library behind a few calls from the page's script.
// Lines go in as bytes and the game's output comes back as bytes, exactly as the native game
// reads and writes them; the page decodes them for display. Besides the game, the engine
// answers what the page shows next to it (the ship, the galaxy, distances, where a line
// leads), so that the page never reads the transcript nor repeats a rule of the game.
#include <emscripten/emscripten.h>
#include <emscripten/stack.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "describe/system_report.h"
#include "galaxy/distance.h"
#include "io/format.h"
#include "io/line_reader.h"
#include "io/output.h"
#include "io/string_sink.h"
#include "io/words.h"
#include "market/commodities.h"
#include "navigation/travel.h"
#include "planner/report.h"
#include "shell/commands.h"
#include "shell/completion.h"
#include "shell/game.h"
#include "shell/new_game.h"
#include "shell/prompt_loop.h"

namespace {

// The one game of the page; the page's script holds no pointer of its own.
struct WebGame {
    Game game{};
    StringSink sink;
    Output out{sink};
    std::string reply;  // the output of the last line
};
std::unique_ptr<WebGame> web;

// The first bytes of the line being played, completed or looked up: the line rule needs no
// more of a line than this, so however long a line is, the page hands over these and its
// length, and nothing the page sends can overrun a buffer of the engine.
char typed[WORD_LEN];

// Text the engine hands the page besides the game's output: the galaxy, or the candidates of
// a completion.
std::string data;

Completions found;  // the last completion's candidates

// What the page reads of the game after every line, in 32-bit fields; app.js reads them by
// these positions.
struct ShipState {
    std::int32_t galaxy_number;
    std::int32_t system;
    std::int32_t cash;       // tenths of a credit
    std::int32_t fuel;       // tenths of a light year
    std::int32_t holdspace;  // free tonnes
    std::int32_t ended;
    std::int32_t native_generator;
    std::int32_t chart_draws;
    std::int32_t cargo[GOODS_COUNT];
    std::int32_t stock[GOODS_COUNT];  // the market found here
    std::int32_t price[GOODS_COUNT];  // tenths of a credit a unit
};
ShipState state;
static_assert(sizeof(ShipState) == (8 + 3 * GOODS_COUNT) * 4);

// The chart as it stands: what the page draws, handed over only when it has changed.
struct ChartView {
    std::int32_t galaxy_number;
    std::int32_t home;
    std::int32_t range;                    // tenths of a light year: the fuel in the tank
    std::uint16_t distance[SYSTEM_COUNT];  // tenths of a light year from home
};
ChartView chart;
static_assert(offsetof(ChartView, distance) == 12);
std::int32_t chart_draws = 0;  // how many times the chart was handed over: the test's count

std::uint16_t distances[SYSTEM_COUNT];  // from the system last asked about

ShipState plan_from;  // the page's ship and dock, handed to the planner's instance

void take_reply() {
    web->out.flush();
    web->reply = std::move(web->sink.text);
    web->sink.text.clear();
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

void append_json_text(std::string& out, std::string_view text) {
    // Names of systems, goods, economies and governments: letters, digits, spaces, '-' and
    // '/', none of which JSON escapes.
    out += '"';
    out += text;
    out += '"';
}

void append_number(std::string& out, std::uint32_t value) {
    char text[INT_TEXT_MOST];
    out.append(text, format_uint(text, value));
}

void append_signed(std::string& out, double value) {
    out += std::to_string(static_cast<long long>(value < 0 ? value - 0.5 : value + 0.5));
}

// A line the planner wrote: the game's words and numbers, escaped all the same.
void append_json_line(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    out += '"';
}

// Cash figures in tenths of a credit, the mean rounded.
void append_figures(std::string& out, const Figures& f) {
    out += "{\"mean\":";
    append_signed(out, f.mean);
    out += ",\"p10\":";
    append_signed(out, f.p10);
    out += ",\"p90\":";
    append_signed(out, f.p90);
    out += '}';
}

// The page's state as the planner's start, or false when it is not one the game can be in.
bool start_of(const ShipState& s, Start& start) {
    if (s.galaxy_number < 1 || s.galaxy_number > GALAXY_COUNT || s.system < 0 ||
        s.system >= SYSTEM_COUNT || s.fuel < 0 || s.fuel > TANK_SIZE || s.holdspace < 0 ||
        s.holdspace > 65535)
        return false;
    start.galaxy_number = static_cast<std::uint16_t>(s.galaxy_number);
    start.system = static_cast<std::uint16_t>(s.system);
    start.ship.cash = s.cash;
    start.ship.fuel = static_cast<std::uint16_t>(s.fuel);
    start.ship.holdspace = static_cast<std::uint16_t>(s.holdspace);
    for (std::uint16_t i = 0; i < GOODS_COUNT; ++i) {
        for (const std::int32_t v : {s.cargo[i], s.stock[i], s.price[i]})
            if (v < 0 || v > 65535) return false;
        start.ship.cargo[i] = static_cast<std::uint16_t>(s.cargo[i]);
        start.market.quantity[i] = static_cast<std::uint16_t>(s.stock[i]);
        start.market.price[i] = static_cast<std::uint16_t>(s.price[i]);
    }
    return true;
}

// The word of a trade good without the padding of its field.
std::string_view good_name(const Commodity& good) {
    std::string_view name(good.name, GOODS_NAME_LEN);
    return name.substr(0, name.find_last_not_of(' ') + 1);
}

}  // namespace

extern "C" {

// A new game: the welcome, the help and the first prompt, as the output of this call.
EMSCRIPTEN_KEEPALIVE void qv_begin() {
    web = std::make_unique<WebGame>();
    start_new_game(web->game, web->out);
    write_prompt(web->game, web->out);
    take_reply();
}

// Where the page puts the first bytes (up to WORD_LEN) of a line before a call that takes
// one.
EMSCRIPTEN_KEEPALIVE char* qv_line_buffer() {
    return typed;
}

// Plays one line of `length` bytes, its first bytes in the line buffer, by the native game's
// line rule: refused whole when too long, whatever its length. A typed line is ended by a
// line feed; only the last line of a script can be without one. Nothing is played once the
// game has ended.
EMSCRIPTEN_KEEPALIVE void qv_play(std::size_t length, int ended_by_feed) {
    if (!web) return;
    if (game_ended(web->game)) {
        web->reply.clear();
        return;
    }
    char line[WORD_LEN];
    std::memcpy(line, typed, WORD_LEN);
    const LineStatus status = finish_line(line, length, ended_by_feed != 0);
    play_line(web->game, web->out, status, line);
    take_reply();
}

// The bytes the last line wrote, and how many.
EMSCRIPTEN_KEEPALIVE const char* qv_output() {
    return web ? web->reply.data() : "";
}
EMSCRIPTEN_KEEPALIVE std::size_t qv_output_size() {
    return web ? web->reply.size() : 0;
}

EMSCRIPTEN_KEEPALIVE int qv_ended() {
    return web && game_ended(web->game) ? 1 : 0;
}

// The ship, the dock and the galaxy's number as ShipState lays them out.
EMSCRIPTEN_KEEPALIVE const ShipState* qv_state() {
    state = ShipState{};
    state.chart_draws = chart_draws;
    if (!web) return &state;
    const Game& g = web->game;
    state.galaxy_number = g.galaxy_number;
    state.system = g.dock.current_system;
    state.cash = g.ship.cash;
    state.fuel = g.ship.fuel;
    state.holdspace = g.ship.holdspace;
    state.ended = game_ended(g) ? 1 : 0;
    state.native_generator = g.generators.native_generator;
    for (std::uint16_t i = 0; i < GOODS_COUNT; ++i) {
        state.cargo[i] = g.ship.cargo[i];
        state.stock[i] = g.dock.current_market.quantity[i];
        state.price[i] = g.dock.current_market.price[i];
    }
    return &state;
}

// 1 when the chart would show something else than when it was last handed over: another
// system, galaxy or fuel.
EMSCRIPTEN_KEEPALIVE int qv_chart_changed() {
    if (!web) return 0;
    const Game& g = web->game;
    return chart_draws == 0 || chart.galaxy_number != g.galaxy_number ||
                   chart.home != g.dock.current_system || chart.range != g.ship.fuel
               ? 1
               : 0;
}

// The chart of this moment, from the galaxy alone: its number, the ship's system, the fuel,
// and the distance of every system from the ship's. Each call is a redraw, and counted.
EMSCRIPTEN_KEEPALIVE const ChartView* qv_chart() {
    if (!web) return &chart;
    const Game& g = web->game;
    chart.galaxy_number = g.galaxy_number;
    chart.home = g.dock.current_system;
    chart.range = g.ship.fuel;
    fill_distances(chart.distance, *g.galaxy, g.dock.current_system);
    ++chart_draws;
    return &chart;
}

// The distances in tenths of a light year from system `from` to every system of the
// current galaxy; null for a system that is not one.
EMSCRIPTEN_KEEPALIVE const std::uint16_t* qv_distances(int from) {
    if (!web || from < 0 || from >= SYSTEM_COUNT) return nullptr;
    fill_distances(distances, *web->game.galaxy, static_cast<std::uint16_t>(from));
    return distances;
}

// The system that a line of `length` bytes in the line buffer names when played at system
// `from`: for jump, sneak and info, the one the game's own lookup finds (`from` itself when
// no name begins so); -1 for any other line, or a line the game refuses.
EMSCRIPTEN_KEEPALIVE int qv_destination(int from, std::size_t length) {
    if (!web || from < 0 || from >= SYSTEM_COUNT) return -1;
    char line[WORD_LEN];
    if (typed_line(line, length) != LineStatus::Line) return -1;
    char word[WORD_LEN];
    const char* rest = split_word(line, word);
    const std::uint16_t row = match_word(word, command_table, COMMAND_COUNT);
    if (row == 0 || command_table[row - 1].argument != Argument::SystemName) return -1;
    return find_system(*web->game.galaxy, static_cast<std::uint16_t>(from), rest);
}

// The current galaxy as JSON for the page's chart, in the data buffer: its number, the range
// a sneak flies (tenths of a light year), the names
// of the economies, governments and goods (with their units), and each system as
// [x, y, economy, government, tech level as reports show it, name]. Returns its size.
EMSCRIPTEN_KEEPALIVE std::size_t qv_galaxy() {
    data.clear();
    if (!web) return 0;
    const Game& g = web->game;
    data += "{\"galaxy\":";
    append_number(data, static_cast<std::uint32_t>(g.galaxy_number));
    data += ",\"sneak\":";
    append_number(data, SNEAK_FUEL);
    const auto append_list = [](const char* key, const std::string_view(&names)[8]) {
        data += ",\"";
        data += key;
        data += "\":[";
        for (std::size_t i = 0; i < 8; ++i) {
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
        append_json_text(data, good_name(goods_table[i]));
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
             {s.x, s.y, s.economy, s.government, static_cast<std::uint16_t>(s.tech_level + 1)}) {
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
EMSCRIPTEN_KEEPALIVE std::size_t qv_complete(std::size_t length) {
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

// 1 when a completed word ends its line (a system name): nothing may follow it.
EMSCRIPTEN_KEEPALIVE int qv_completion_ends_line() {
    return found.ends_the_line ? 1 : 0;
}

// Where the page's script puts the ship and dock to plan from, as ShipState lays them out:
// the planner runs in an instance of its own (a worker), which has no game of its own.
EMSCRIPTEN_KEEPALIVE ShipState* qv_plan_input() {
    return &plan_from;
}

// The planner's best run of `stops` trading stops from the state in qv_plan_input (a `loop`
// ends where it starts, `sneak` flies every hop by sneak), as JSON in the data buffer:
// whether one was found, the forecast of the cash at the end, and each stop (the start
// first) with its system, its forecast and the lines to type there; cash in tenths of a
// credit. Returns its size.
EMSCRIPTEN_KEEPALIVE std::size_t qv_plan(int stops, int loop, int sneak) {
    data.clear();
    RunRequest request;
    if (!start_of(plan_from, request.start) || stops < (loop ? 2 : 1) || stops > MOST_STOPS) {
        data = "{\"found\":false,\"refused\":true}";
        return data.size();
    }
    request.shape.stops = static_cast<std::uint16_t>(stops);
    request.shape.loop = loop != 0;
    request.shape.sneak = sneak != 0;
    request.fluctuation.reset();  // the market the page's game shows
    const RunReport report = plan_report(request);
    const PlannedRun& run = report.run;
    const Galaxy& galaxy = *run.galaxy;
    data += "{\"found\":";
    data += report.found() ? "true" : "false";
    if (report.found()) {
        data += ",\"exact\":";
        data += report.forecast.exact ? "true" : "false";
        data += ",\"samples\":";
        append_signed(data, static_cast<double>(report.forecast.samples));
        data += ",\"end\":";
        append_figures(data, report.forecast.end());
        data += ",\"stops\":[";
        for (std::size_t k = 0; k < report.stops.size(); ++k) {
            const ReportStop& stop = report.stops[k];
            if (k > 0) data += ',';
            const std::uint16_t system = run.system(static_cast<std::uint16_t>(k));
            data += "{\"system\":";
            append_number(data, system);
            data += ",\"name\":";
            append_json_text(data, galaxy.systems[system].name);
            data += ",\"hops\":";
            append_number(data,
                          k == 0 ? 0 : static_cast<std::uint32_t>(run.legs[k - 1].hops.size()));
            data += ",\"cash\":";
            append_figures(data, stop.cash);
            data += ",\"lines\":[";
            for (std::size_t n = 0; n < stop.lines.size(); ++n) {
                if (n > 0) data += ',';
                append_json_line(data, stop.lines[n]);
            }
            data += "]}";
        }
        data += ']';
    }
    data += '}';
    return data.size();
}

// The data buffer that qv_galaxy, qv_complete and qv_plan fill.
EMSCRIPTEN_KEEPALIVE const char* qv_data() {
    return data.data();
}

// The stack: its size, and the most of it any call has used since qv_stack_mark, for the
// test that holds the engine to a small stack. qv_stack_mark fills the unused part with a
// pattern that qv_stack_used then looks for.
constexpr unsigned char STACK_PATTERN = 0xA5;
constexpr std::size_t STACK_SPARE = 512;  // left alone below this call's own frame

EMSCRIPTEN_KEEPALIVE std::size_t qv_stack_size() {
    return emscripten_stack_get_base() - emscripten_stack_get_end();
}
EMSCRIPTEN_KEEPALIVE void qv_stack_mark() {
    const std::uintptr_t end = emscripten_stack_get_end();
    const std::uintptr_t below = emscripten_stack_get_current() - STACK_SPARE;
    std::memset(reinterpret_cast<void*>(end), STACK_PATTERN, below - end);
}
EMSCRIPTEN_KEEPALIVE std::size_t qv_stack_used() {
    const auto* p = reinterpret_cast<const unsigned char*>(emscripten_stack_get_end());
    const auto* base = reinterpret_cast<const unsigned char*>(emscripten_stack_get_base());
    while (p < base && *p == STACK_PATTERN)
        ++p;
    return static_cast<std::size_t>(base - p);
}

}  // extern "C"
