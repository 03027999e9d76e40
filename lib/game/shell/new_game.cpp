// The new-game set-up.
#include "shell/new_game.h"

#include <cstdio>

#include "galaxy/galaxy.h"
#include "io/output.h"
#include "market/market_generation.h"
#include "random/generators.h"
#include "shell/commands.h"
#include "shell/game.h"

namespace {

constexpr std::uint16_t START_SEED = 12345;

}  // namespace

void start_new_game(Game& game, Output& out) {
    game.generators.native_generator = 1;
    out.write("\nWelcome to Quorvantix 1.4.\n");
    seed_random(game.generators, START_SEED);
    game.galaxy_number = NEW_GAME_GALAXY;
    game.galaxy = &generate_galaxy(NEW_GAME_GALAXY);
    game.dock.current_system = NEW_GAME_SYSTEM;
    // No draw here: an arrival draws its fluctuation, the start has none.
    game.dock.current_market =
        generate_market(NEW_GAME_FLUCTUATION, game.galaxy->systems[NEW_GAME_SYSTEM]);
    game.ship.fuel = NEW_GAME_FUEL;
    // The rest as the player's own commands would do it; the dispatcher takes its line apart.
    char line[WORD_LEN];
    std::snprintf(line, sizeof line, "hold %d", NEW_GAME_HOLD);
    parse_command(game, out, line);
    std::snprintf(line, sizeof line, "cash +%d.%d", NEW_GAME_CASH / 10, NEW_GAME_CASH % 10);
    parse_command(game, out, line);
    std::snprintf(line, sizeof line, "help");
    parse_command(game, out, line);
}
