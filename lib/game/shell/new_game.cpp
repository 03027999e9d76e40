// The new-game set-up.
#include "shell/new_game.h"

#include <algorithm>
#include <memory>

#include "galaxy/galaxy.h"
#include "io/discard_sink.h"
#include "io/format.h"
#include "io/output.h"
#include "market/market_generation.h"
#include "random/generators.h"
#include "shell/commands.h"
#include "shell/game.h"

namespace {

constexpr std::uint16_t START_SEED = 12345;

}  // namespace

void start_new_game(Game& game, Output& out) {
    select_native_generator(game.generators);
    out.write("\nWelcome to Quorvantix 1.4.\n");
    seed_random(game.generators, START_SEED);
    game.galaxy_number = NEW_GAME_GALAXY;
    game.galaxy = &generate_galaxy(NEW_GAME_GALAXY);
    game.dock.current_system = NEW_GAME_SYSTEM;
    // No draw here: an arrival draws its fluctuation, the start has none.
    game.dock.current_market =
        generate_market(NEW_GAME_FLUCTUATION, game.galaxy->systems[NEW_GAME_SYSTEM]);
    game.ship.fuel = NEW_GAME_FUEL;
    // The rest as the player's own commands do it: "hold 20", "cash +100.0" and "help". The
    // dispatcher takes its line apart.
    static_assert(sizeof "cash +" + TENTHS_TEXT_MOST <= WORD_LEN);
    char line[WORD_LEN];
    *format_uint(std::copy_n("hold ", 5, line), NEW_GAME_HOLD) = '\0';
    parse_command(game, out, line);
    *format_tenths(std::copy_n("cash +", 6, line), NEW_GAME_CASH) = '\0';
    parse_command(game, out, line);
    std::copy_n("help", sizeof "help", line);
    parse_command(game, out, line);
}

Game new_game() {
    DiscardSink sink;
    const auto out = std::make_unique<Output>(sink);  // its buffer is large for a stack
    Game game{};
    start_new_game(game, *out);
    return game;
}

Game game_at(std::uint16_t galaxy_number, const Dock& dock, const Ship& ship,
             const Generators& generators) {
    Game game{};
    game.galaxy_number = static_cast<std::int16_t>(galaxy_number);
    game.galaxy = &generate_galaxy(galaxy_number);
    game.ship = ship;
    game.dock = dock;
    game.generators = generators;
    return game;
}
