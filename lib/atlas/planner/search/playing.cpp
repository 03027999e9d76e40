// Playing runs through the game library: its dispatcher, trading and travel, line by line.
#include "planner/search/playing.h"

#include <random>

#include "planner/plan/lines.h"
#include "planner/rule/rule_memo.h"
#include "random/generators.h"
#include "shell/new_game.h"
#include "shell/prompt_loop.h"

namespace {

// The game's ship and dock as a sale's outcome: what the rule decides from at a stop.
Sold as_sold(const Game& g) {
    Sold s;
    s.cash = g.ship.cash;
    s.hold = g.ship.holdspace;
    // Taken after the stop's sales have been played, so whatever is still aboard is what the game
    // did not take.
    s.left = cargo_of(g.ship);
    s.market = g.dock.current_market;
    return s;
}

}  // namespace

Start start_of_game(const Game& game) {
    Start s;
    s.galaxy_number = static_cast<std::uint16_t>(game.galaxy_number);
    s.system = game.dock.current_system;
    s.market = game.dock.current_market;
    s.ship = game.ship;
    s.generators = game.generators;
    return s;
}

Game game_of_start(const Start& start) {
    return game_at(start.galaxy_number, {start.system, start.market}, start.ship, start.generators);
}

// `out_` is built on `sink_`, so `sink_` has to stay declared before it.
StepPlayer::StepPlayer()
    : out_(std::make_unique<Output>(sink_)),  // its buffer is large for a stack
      game_(std::make_unique<Game>()) {}

StepPlayer::~StepPlayer() = default;

bool StepPlayer::play(const Galaxy& galaxy, const Step& step, PlayedFigures* faults) {
    Game& g = *game_;
    // The line changes the ship in place, so the step is judged against this copy.
    const Ship before = g.ship;
    bool whole = answer_text(g, *out_, step_line(galaxy, step));
    switch (step.kind) {
        case Step::Kind::Sell:
            // The dispatcher's answer is not enough: a sale of 10 that takes only 6 from the hold
            // is not whole.
            whole = whole && before.cargo[step.good] - g.ship.cargo[step.good] == step.count;
            break;
        case Step::Kind::Buy:
            whole = whole && g.ship.cargo[step.good] - before.cargo[step.good] == step.count;
            break;
        case Step::Kind::Fuel:
            whole = whole && g.ship.fuel - before.fuel == step.count;
            break;
        case Step::Kind::Hop:
            // Returns from inside the switch so that a failed hop counts as a lost way and not
            // also as a cut trade.
            whole = whole && g.dock.current_system == step.hop.to;
            if (!whole && faults != nullptr) ++faults->lost_ways;
            return whole;
    }
    if (!whole && faults != nullptr) ++faults->cut_trades;
    return whole;
}

PlayedFigures play_run(const PlannedRun& run, std::uint64_t plays, std::uint64_t seed,
                       const Progress& progress) {
    const Galaxy& galaxy = *run.galaxy;
    const FuelPlan& fuel = run.fuel;
    const std::uint16_t n = run.stops();
    std::mt19937_64 engine(seed);
    StepPlayer player;
    Game& g = player.game();
    RuleMemo memo;
    // Slot 0 is the start and slot k is stop k, so a run of 3 stops fills 4.
    std::vector<CashDistribution> cash(n + 1);
    PlayedFigures figures;
    figures.plays = plays;
    Start start = run.start;
    select_own_generator(start.generators);  // set before each arrival
    for (std::uint64_t play = 0; play < plays; ++play) {
        if (progress && play % PLAYS_BETWEEN_PROGRESS == 0) progress(play, plays);
        // Each play begins from the same game; only `engine` runs on from play to play, which is
        // what makes them differ.
        g = game_of_start(start);
        for (std::uint16_t k = 0; k <= n; ++k) {
            // Sells what the game's ship really holds, so a purchase cut short is not asked for in
            // full at the next sale.
            walk_sales(cargo_of(g.ship),
                       [&](const Step& step) { player.play(galaxy, step, &figures); });
            // Read between the sales and the departure, before fuel and cargo are paid for.
            cash[k].add(g.ship.cash);
            if (k == n) break;
            // Only counted: the play goes on, and fuel that cannot be bought whole shows up as a
            // cut trade too.
            if (g.ship.cash < fuel.leg_cost[k]) ++figures.short_of_fuel;
            const Purchase p = memo.choose(run.rule.input(k, as_sold(g)));
            // The state is set before the hop is played, since the arrival draws from it; a leg of
            // 3 hops uses 3 outputs of `engine`.
            walk_departure(p, run.legs[k], fuel.bought[k], [&](const Step& step) {
                // Each arrival draws the next byte of the check's own source.
                if (step.kind == Step::Kind::Hop)
                    g.generators.own_generator_state =
                        own_state_drawing(static_cast<std::uint8_t>(engine() & 0xFF));
                player.play(galaxy, step, &figures);
            });
        }
    }
    // The loop reports only at multiples of 4096: 10000 plays give 0, 4096 and 8192, then 10000
    // here.
    if (progress) progress(plays, plays);
    for (CashDistribution& d : cash)
        figures.stops.push_back(d.figures());
    figures.end = figures.stops.back();
    figures.end_deviation = cash.back().deviation();
    return figures;
}

PlayedOnce play_exact_run(const Game& game, const PlannedRun& run) {
    const Galaxy& galaxy = *run.galaxy;
    StepPlayer player;
    Game& g = player.game();
    g = game;
    PlayedOnce played;
    const auto step = [&](const Step& s) {
        if (player.play(galaxy, s)) return;
        ++played.refusals;
        // Kept only while `whole` is still true, so it must come before the flag is cleared; later
        // refusals just add to the count.
        if (played.whole) played.refused = step_line(galaxy, s);
        played.whole = false;
    };
    // The counts come from the plan, not from the ship, so one refused purchase can make the sale
    // after it fail as well.
    walk_run(
        run, run.purchases, run.stops(), [](std::uint16_t) {}, step);
    played.cash = g.ship.cash;
    return played;
}
