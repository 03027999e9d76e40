// The new-game set-up.
#include "shell/new_game.h"

#include <cstring>

#include "galaxy/galaxy.h"
#include "io/output.h"
#include "market/market_generation.h"
#include "random/generators.h"
#include "shell/commands.h"
#include "shell/game.h"

namespace {

constexpr std::uint16_t START_SEED = 12345;
constexpr std::uint16_t START_SYSTEM = 7;
constexpr const char* START_SCRIPT[] = {"hold 20", "cash +100", "help"};

}  // namespace

void start_new_game(Game& game, Output& out) {
    game.generators.native_generator = 1;
    out.write("\nWelcome to Quorvantix 1.4.\n");
    seed_random(game.generators, START_SEED);
    game.galaxy_number = 1;
    game.galaxy = &generate_galaxy(1);
    game.dock.current_system = START_SYSTEM;
    // No draw here: an arrival draws its fluctuation, the start has none.
    game.dock.current_market = generate_market(0, game.galaxy->systems[START_SYSTEM]);
    game.ship.fuel = TANK_SIZE;
    for (const char* command : START_SCRIPT) {
        char line[WORD_LEN];  // the dispatcher takes its line apart
        std::strncpy(line, command, WORD_LEN);
        parse_command(game, out, line);
    }
}
