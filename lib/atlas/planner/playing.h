// The proof of a run by playing it: its lines carried out by the game library itself, many
// times over, each arrival's fluctuation drawn from an independent uniform source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "planner/exact_run.h"
#include "planner/forecast.h"
#include "planner/run.h"

struct Game;

// The own generator's state whose next draw has `fluctuation` for its low byte: the draw is
// 3677 * state + 3680 modulo 65536, and 3677 is odd, so a state gives every draw.
std::uint16_t state_for_fluctuation(std::uint8_t fluctuation);

struct PlayedFigures {
    std::uint64_t plays = 0;
    Figures end;                 // the cash the game shows at the end
    double end_deviation = 0;    // of one play's end cash, tenths
    std::vector<Figures> stops;  // once sold at the start and at each stop
    // Faults, over all the plays: none when the run and the game agree.
    std::uint64_t cut_trades = 0;     // a sale, purchase or fuel the game did not carry out whole
    std::uint64_t short_of_fuel = 0;  // at a stop, less cash than the next leg's fuel
    std::uint64_t lost_ways = 0;      // a hop that did not land where the run goes
};

// Sets `g` to a game at `start`: its galaxy, system, market and ship, the own generator
// chosen, so that each arrival's fluctuation can be set before it is drawn.
void set_game_at(Game& g, const Start& start);

// Plays the run `plays` times from `start`: at each stop the rule decides with the market the
// game shows there, the lines go through the game's dispatcher, and before each arrival the
// game's own generator is set to draw the next byte of a std::mt19937_64 seeded with `seed`.
PlayedFigures play_run(const Start& start, const Run& run, std::uint64_t plays, std::uint64_t seed);

// The lines of an exact run from a new game, `rand` first for the own generator.
std::vector<std::string> exact_lines(const TravelMap& map, const Start& start, const ExactRun& run,
                                     bool own);
// Plays those lines in a new game through the game library: the cash it ends with, or -1 with
// a line that the game refused or cut short.
std::int32_t play_exact_lines(const std::vector<std::string>& lines,
                              std::string* refused = nullptr);
