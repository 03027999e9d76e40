// Playing runs through the game library: its dispatcher, trading and travel, line by line.
#include "planner/search/playing.h"

#include <cstring>
#include <memory>
#include <random>

#include "io/amounts.h"
#include "io/output.h"
#include "io/words.h"
#include "planner/plan/lines.h"
#include "planner/rule/rule_memo.h"
#include "shell/commands.h"
#include "shell/new_game.h"

namespace {

class Discard final : public Sink {
  public:
    bool write(const char*, std::size_t) override { return true; }
};

// 3677 times this is 1 modulo 65536: Newton's steps double the bits that agree.
constexpr std::uint16_t inverse_of_multiplier() {
    std::uint32_t x = 3677;
    for (int i = 0; i < 4; ++i)
        x = (x * (2u - 3677u * x)) & 0xFFFFu;
    return static_cast<std::uint16_t>(x);
}
static_assert(static_cast<std::uint16_t>(3677u * inverse_of_multiplier()) == 1);

// A game the plays run in, with its output thrown away.
struct Table {
    Discard sink;
    std::unique_ptr<Output> out = std::make_unique<Output>(sink);
    std::unique_ptr<Game> game = std::make_unique<Game>();

    // Carries out one line as the line loop would; false when the game refuses it.
    bool play(const std::string& line) {
        char text[WORD_LEN] = {};
        std::strncpy(text, line.c_str(), WORD_LEN - 1);
        return line.size() < WORD_LEN && parse_command(*game, *out, text);
    }
};

// The game's ship and dock as a sale's outcome: what the rule decides from at a stop.
Sold as_sold(const Game& g) {
    Sold s;
    s.cash = g.ship.cash;
    s.hold = g.ship.holdspace;
    s.left = cargo_of(g.ship);
    s.market = g.dock.current_market;
    return s;
}

}  // namespace

std::uint16_t state_for_fluctuation(std::uint8_t fluctuation) {
    // The draw itself may be the fluctuation: r = 3677 s + 3680, so s = (r - 3680) / 3677.
    return static_cast<std::uint16_t>((fluctuation - 3680u) * inverse_of_multiplier());
}

Start start_of_game(const Game& game) {
    Start s;
    s.galaxy_number = static_cast<std::uint16_t>(game.galaxy_number);
    s.system = game.dock.current_system;
    s.market = game.dock.current_market;
    s.ship = game.ship;
    s.generators = game.generators;
    return s;
}

Game new_game() {
    Table table;
    start_new_game(*table.game, *table.out);
    return *table.game;
}

PlayedFigures play_run(const PlannedRun& run, std::uint64_t plays, std::uint64_t seed,
                       const Progress& progress) {
    const Galaxy& galaxy = *run.galaxy;
    const FuelPlan& fuel = run.fuel;
    const std::uint16_t n = run.stops();
    std::mt19937_64 engine(seed);
    Table table;
    Game& g = *table.game;
    RuleMemo memo;
    std::vector<CashDistribution> cash(n + 1);
    PlayedFigures figures;
    figures.plays = plays;
    for (std::uint64_t play = 0; play < plays; ++play) {
        if (progress && play % PLAYS_BETWEEN_PROGRESS == 0) progress(play, plays);
        g = Game{};
        g.galaxy = &galaxy;
        g.galaxy_number = static_cast<std::int16_t>(run.start.galaxy_number);
        g.ship = run.start.ship;
        g.dock = {run.start.system, run.start.market};
        g.generators.native_generator = 0;  // the own one, set before each arrival
        for (std::uint16_t k = 0; k <= n; ++k) {
            // Sell everything aboard.
            for (std::uint16_t good = 0; good < GOODS_COUNT; ++good) {
                const std::uint16_t aboard = g.ship.cargo[good];
                if (aboard == 0) continue;
                if (!table.play(sell_line(good, aboard)) || g.ship.cargo[good] != 0)
                    ++figures.cut_trades;
            }
            cash[k].add(g.ship.cash);
            if (k == n) break;
            if (g.ship.cash < fuel.leg_cost[k]) ++figures.short_of_fuel;
            const Purchase p = memo.choose(run.rule.input(k, as_sold(g)));
            const Leg& leg = run.legs[k];
            for (std::size_t h = 0; h < leg.hops.size(); ++h) {
                if (fuel.bought[k][h] != 0) {
                    const std::uint16_t before = g.ship.fuel;
                    if (!table.play(fuel_line(fuel.bought[k][h])) ||
                        g.ship.fuel != before + fuel.bought[k][h])
                        ++figures.cut_trades;
                }
                if (h == 0) {
                    for (std::uint16_t good = 0; good < GOODS_COUNT; ++good) {
                        if (p.count[good] == 0) continue;
                        const std::uint16_t before = g.ship.cargo[good];
                        if (!table.play(buy_line(good, p.count[good])) ||
                            g.ship.cargo[good] != before + p.count[good])
                            ++figures.cut_trades;
                    }
                }
                g.generators.own_generator_state =
                    state_for_fluctuation(static_cast<std::uint8_t>(engine() & 0xFF));
                if (!table.play(hop_line(galaxy, leg.hops[h])) ||
                    g.dock.current_system != leg.hops[h].to)
                    ++figures.lost_ways;
            }
        }
    }
    if (progress) progress(plays, plays);
    for (CashDistribution& d : cash)
        figures.stops.push_back(d.figures());
    figures.end = figures.stops.back();
    figures.end_deviation = cash.back().deviation();
    return figures;
}

std::optional<std::int64_t> play_lines(const Game& game, const std::vector<std::string>& lines,
                                       std::string* refused) {
    Table table;
    Game& g = *table.game;
    g = game;
    for (const std::string& line : lines) {
        // What the line asks for, to see that the game did it whole.
        const Ship before = g.ship;
        const std::uint16_t system = g.dock.current_system;
        bool whole = table.play(line);
        const std::string verb = line.substr(0, line.find(' '));
        if (whole && (verb == "b" || verb == "s")) {
            char copy[WORD_LEN] = {};
            std::strncpy(copy, line.c_str(), WORD_LEN - 1);
            char word[WORD_LEN];
            char* rest = split_word(copy, word);
            rest = split_word(rest, word);
            const std::uint16_t count = read_integer_amount(rest);
            const std::uint16_t good =
                static_cast<std::uint16_t>(match_word(word, goods_table, GOODS_COUNT) - 1);
            const int moved = verb == "b" ? g.ship.cargo[good] - before.cargo[good]
                                          : before.cargo[good] - g.ship.cargo[good];
            whole = moved == count;
        } else if (whole && verb == "f") {
            whole = g.ship.fuel != before.fuel;
        } else if (whole && (verb == "j" || verb == "sn")) {
            whole = g.dock.current_system != system;
        }
        if (!whole) {
            if (refused != nullptr) *refused = line;
            return std::nullopt;
        }
    }
    return g.ship.cash;
}
