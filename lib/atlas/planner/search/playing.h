// The proof of a run by playing it: its lines carried out by the game library itself, and, for
// a forecast, many times over with each arrival's fluctuation drawn from an independent
// uniform source.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "planner/plan/forecast.h"
#include "planner/run/run.h"
#include "shell/game.h"

// The own generator's state whose next draw has `fluctuation` for its low byte: the draw is
// 3677 * state + 3680 modulo 65536, and 3677 is odd, so a state gives every draw.
std::uint16_t state_for_fluctuation(std::uint8_t fluctuation);

// Where a run starts when it starts from this game as it stands.
Start start_of_game(const Game& game);

// A new game, as its set-up leaves it.
Game new_game();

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

// Told every so often how many plays are done, of how many.
using Progress = std::function<void(std::uint64_t done, std::uint64_t plays)>;

// Plays the run `plays` times from its start: at each stop the rule decides with the market
// the game shows there, the lines go through the game's dispatcher, and before each arrival the
// game's own generator is set to draw the next byte of a std::mt19937_64 seeded with `seed`.
PlayedFigures play_run(const PlannedRun& run, std::uint64_t plays, std::uint64_t seed,
                       const Progress& progress = {});

// Plays lines in a copy of `game` through the game library: the cash it ends with, or nothing,
// with the first line that the game refused or did not carry out whole.
std::optional<std::int64_t> play_lines(const Game& game, const std::vector<std::string>& lines,
                                       std::string* refused = nullptr);

// How often a long check says how far it has come.
inline constexpr std::uint64_t PLAYS_BETWEEN_PROGRESS = 4096;
