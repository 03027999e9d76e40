// The proof of a run by playing it: its lines carried out by the game library itself, and, for
// a forecast, many times over with each arrival's fluctuation drawn from an independent
// uniform source.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "io/discard_sink.h"
#include "io/output.h"
#include "planner/plan/forecast.h"
#include "planner/run/run.h"
#include "planner/run/stepper.h"
#include "shell/game.h"

// Where a run starts when it starts from this game as it stands.
Start start_of_game(const Game& game);

// The game a run starts in, as its start stands: docked where it starts, with its ship and its
// generators.
Game game_of_start(const Start& start);

struct PlayedFigures {
    std::uint64_t plays = 0;
    // An exact run is played once: it is deterministic, every play of it the same.
    bool deterministic = false;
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

// Steps played in a game through its dispatcher, as typed lines, the game's answers thrown
// away.
class StepPlayer {
  public:
    StepPlayer();
    ~StepPlayer();
    Game& game() { return *game_; }
    // Carries out one step: whether the game did it whole (every unit sold or bought, every
    // tenth of fuel bought, landed where the hop goes). Counted in `faults` when not: a hop
    // as a lost way, anything else as a cut trade.
    bool play(const Galaxy& galaxy, const Step& step, PlayedFigures* faults = nullptr);

  private:
    DiscardSink sink_;
    std::unique_ptr<Output> out_;
    std::unique_ptr<Game> game_;
};

// One play of a run whose every market is known (an exact run), its own purchases played from
// `game` step by step through the game's dispatcher: the cash the game ends with, and whether
// every step was carried out whole, with the first line that was not.
struct PlayedOnce {
    std::int64_t cash = 0;  // what the game shows at the end, whatever it refused on the way
    bool whole = true;
    std::uint64_t refusals = 0;  // lines the game refused or did not carry out whole
    std::string refused;         // the first of them
};
PlayedOnce play_exact_run(const Game& game, const PlannedRun& run);

// How often a long check says how far it has come.
inline constexpr std::uint64_t PLAYS_BETWEEN_PROGRESS = 4096;
