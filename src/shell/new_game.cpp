// The new-game set-up.
#include "shell/new_game.h"

#include <cstring>

#include "core/game_state.h"
#include "galaxy/galaxy.h"
#include "io/output.h"
#include "market/commodities.h"
#include "market/market_generation.h"
#include "random/game_random.h"
#include "shell/commands.h"

namespace {

// Fills the game state step by step, then finishes it with ordinary commands. The galaxy must
// exist before the starting market is made from one of its systems, and the goods names are copied
// before any command runs.
constexpr std::uint16_t START_SEED = 12345;
constexpr std::uint16_t START_SYSTEM = 7;
constexpr const char* START_SCRIPT[] = {"hold 20", "cash +100", "help"};

}  // namespace

void start_new_game(GameState& state, Output& out) {
    state.native_generator = 1;
    out.write("\nWelcome to Quorvantix 1.4.\n");
    for (std::uint16_t i = 0; i < GOODS_COUNT; ++i) {
        std::memcpy(state.goods_names[i], goods_table[i].name, WORD_LEN);
    }
    seed_random(state, START_SEED);
    state.galaxy_number = 1;
    generate_galaxy(state, 1);
    state.current_system = START_SYSTEM;
    // A fixed fluctuation of 0 takes no draw, unlike an ordinary arrival.
    state.current_market = generate_market(0, state.systems[START_SYSTEM]);
    state.fuel = TANK_SIZE;
    for (const char* command : START_SCRIPT) {
        char line[WORD_LEN];  // the dispatcher takes its line apart
        // Entries must be shorter than WORD_LEN, or strncpy leaves the line unterminated.
        std::strncpy(line, command, WORD_LEN);
        parse_command(state, out, line);
    }
}
