// The browser edition's engines as the page's scripts call them: every call they export and
// the layouts of what the calls fill. This file is their one declaration: engine.cpp,
// planner_engine.cpp and engine_common.cpp define them, the build exports each function
// declared here (apps/web/CMakeLists.txt reads the names from this file), the fuzz target calls
// them, and the page reads every field at the offset that qv_layout() gives, so that nothing of
// these layouts is written down twice.
//
// Lines go in as bytes, the first WORD_LEN of them in the line buffer with the line's whole
// length beside them; replies come back as bytes, read where they lie.
#pragma once

#include <cstddef>
#include <cstdint>

#include "galaxy/star_system.h"
#include "io/words.h"
#include "market/commodities.h"
#include "random/generators.h"

// What the page reads after every line, filled by qv_begin and qv_play: the reply, the ship,
// the dock, and whether the chart would show something else than when it was last drawn.
struct LineState {
    const char* reply;         // the bytes the line wrote, the next prompt among them
    std::uint32_t reply_size;  // how many
    std::int32_t ended;        // 1 once the game has ended: nothing more is played
    std::int32_t galaxy_number;
    std::int32_t system;
    std::int32_t cash;       // tenths of a credit
    std::int32_t fuel;       // tenths of a light year
    std::int32_t holdspace;  // free tonnes
    std::int32_t native_generator;
    std::int32_t chart_changed;  // 1: another system, galaxy or fuel than the chart drawn last
    std::int32_t chart_draws;    // how many times the chart was handed over: the tests' count
    std::int32_t cargo[GOODS_COUNT];
    std::int32_t stock[GOODS_COUNT];  // the market found here
    std::int32_t price[GOODS_COUNT];  // tenths of a credit a unit
};

// How a system is reached from another with the fuel in the tank, by the rule of the
// engine's routes: what the chart's tip and reach lines show, and a route's kind.
enum class Reach : std::uint8_t {
    Here,         // the system itself: its report is one line
    Jump,         // one jump, on the fuel in the tank
    Sneak,        // one sneak: beyond the fuel, within the range lent to a sneak
    Hidden,       // in steps: its whole name typed there finds another system, nearer
    BeyondSneak,  // in steps: farther than a sneak flies
    Nowhere,      // no steps reach it
};

// The chart as it stands: what the page draws.
struct ChartView {
    std::int32_t galaxy_number;
    std::int32_t home;
    std::int32_t range;                    // tenths of a light year: the fuel in the tank
    std::uint16_t distance[SYSTEM_COUNT];  // tenths of a light year from home
    Reach reach[SYSTEM_COUNT];             // how each system is reached from home
};

// Where a ship stands, for the planner: the planner runs in an instance of the engine of its
// own (the page's worker), which has no game, so this is all it knows of one. The page has
// its engine fill one from its game and copies its bytes whole into the worker's; the numbers
// are wider than the game's, so that the planner can refuse what no game holds.
struct PlanInput {
    std::int32_t galaxy_number;
    std::int32_t system;
    std::int32_t cash;       // tenths of a credit
    std::int32_t fuel;       // tenths of a light year
    std::int32_t holdspace;  // free tonnes
    std::int32_t cargo[GOODS_COUNT];
    std::int32_t stock[GOODS_COUNT];  // the market found here
    std::int32_t price[GOODS_COUNT];  // tenths of a credit a unit
    Generators generators;            // the chance of the game, as it stands
};

// The way to a chosen system: the lines that fly there, each written as the planner writes
// its hops (the command's shortest word and the system's whole name).
inline constexpr std::uint16_t ROUTE_MOST = 8;  // steps: more than any way in any galaxy (3)
struct RouteStep {
    std::int32_t to;      // where the step lands
    char line[WORD_LEN];  // the line to type, ended by a NUL
};
struct Route {
    std::int32_t from;
    std::int32_t to;
    Reach reach;         // one line (Here, Jump, Sneak), steps (Hidden, BeyondSneak) or none
    std::int32_t named;  // with Hidden: the system that the whole name finds from `from`
    std::int32_t count;  // steps
    RouteStep steps[ROUTE_MOST];
};

// The calls, in three groups: those of both engines, those of the page's engine (the game,
// quorvantix.wasm) and those of the planner's (quorvantix-planner.wasm, in the page's worker,
// so that the page's module, which the first prompt waits for, holds no planner). The build
// exports each group's calls from its engines, reading them from the group's heading here.
extern "C" {

// ---- Both engines ----

// The layouts above as JSON, ended by a NUL: for each struct its size and the offset of each
// field, the sizes the page hands over or reads (the line buffer's bytes, the goods, the
// systems, the steps of a route), and the names of the numbers of Reach.
const char* qv_layout();

// The data buffer that qv_galaxy, qv_complete and qv_plan fill.
const char* qv_data();

// The stack: its size, and the most of it any call has used since qv_stack_mark, for the test
// that holds the engine to a small stack.
std::size_t qv_stack_size();
void qv_stack_mark();
std::size_t qv_stack_used();

// ---- The page's engine ----

// A new game: the welcome, the help and the first prompt, in the line state's reply.
void qv_begin();
// The line state, filled by qv_begin and each qv_play; it stays where it is.
const LineState* qv_state();

// Where the page puts the first bytes (up to WORD_LEN) of a line before a call that takes one.
char* qv_line_buffer();

// Plays one line of `length` bytes, its first bytes in the line buffer, by the native game's
// line rule: refused whole when too long, whatever its length. A typed line is ended by a line
// feed; only the last line of a script can be without one. Nothing is played once the game has
// ended. Fills the line state; returns the size of the reply.
std::size_t qv_play(std::size_t length, int ended_by_feed);

// The chart of this moment, from the galaxy alone: each call is a redraw, and counted. Each
// system's reach is the kind of the route to it from the ship's system (qv_route).
const ChartView* qv_chart();

// The system that a line of `length` bytes in the line buffer names when played at system
// `from`: for jump, sneak and info, the one the game's own lookup finds (`from` itself when no
// name begins so); -1 for any other line, or a line the game refuses.
int qv_destination(int from, std::size_t length);
// The way from system `from` of the current galaxy to system `to`, for the ship as it is: a
// jump where the fuel in the tank reaches, each hop of a way of steps flown as a jump where
// the fuel left reaches it, sneaks otherwise.
const Route* qv_route(int from, int to);

// The current galaxy as JSON in the data buffer, for the page's chart: its number, the range
// a sneak flies, the names of the economies, governments and goods (with their units), and
// each system as [x, y, economy, government, tech level as reports show it, name]. Returns
// its size.
std::size_t qv_galaxy();

// What Tab offers for the text before the cursor, `length` bytes with its first bytes in the
// line buffer: the candidates, one a line, in the data buffer; returns their size.
std::size_t qv_complete(std::size_t length);
// 1 when a completed word ends its line (a system name): nothing may follow it.
int qv_completion_ends_line();

// The game's ship, dock and chance as the planner's input, in a PlanInput of the engine's.
const PlanInput* qv_plan_start();

// ---- The planner's engine ----

// Where the planner's engine takes the bytes of a PlanInput to plan from.
PlanInput* qv_plan_input();
// The planner's best run of `stops` trading stops from the plan input (a `loop` ends where it
// starts, `sneak` flies every hop by sneak), forecast over the arrivals' markets, as JSON in
// the data buffer: the atlas's run-json, whose stops' lines are the lines to type at each stop.
// A start that no game can be at, or a shape the planner does not plan, is refused:
// {"found":false,"refused":true}. Returns its size.
std::size_t qv_plan(int stops, int loop, int sneak);
// The best run from the plan input as it stands, every later arrival's market known from its
// generators: its `lines` played in order end on its `end_cash`. Each leg goes by its fewest
// hops or up to `detours` more (-1: the planner's default for the stops). As qv_plan else.
std::size_t qv_exact_plan(int stops, int loop, int sneak, int detours);

}  // extern "C"
