// The one way to start a game: a zeroed Game brought to its first moment.
#pragma once

#include <cstdint>

#include "market/dock.h"
#include "random/generators.h"
#include "ship/ship.h"

struct Game;
class Output;

// Where and with what a new game starts; the atlas plans from the same start.
inline constexpr std::uint16_t NEW_GAME_GALAXY = 1;
inline constexpr std::uint16_t NEW_GAME_SYSTEM = 7;        // Lave, in galaxy 1
inline constexpr std::uint8_t NEW_GAME_FLUCTUATION = 0;    // the start draws none
inline constexpr std::int32_t NEW_GAME_CASH = 1000;        // tenths: 100.0 credits
inline constexpr std::uint16_t NEW_GAME_HOLD = 20;         // tonnes
inline constexpr std::uint16_t NEW_GAME_FUEL = TANK_SIZE;  // a full tank

// Greets the player, takes galaxy 1, docks at system 7 with a full tank, and runs
// "hold 20", "cash +100.0" and "help" through the dispatcher. The first prompt is the line
// loop's.
void start_new_game(Game& game, Output& out);

// A game as its set-up leaves it, with nothing shown: for a planner or a save played back.
Game new_game();

// A game standing at a given point, one no line has ended: docked at `dock` of galaxy
// `galaxy_number` (1 to 8), with this ship and these generators.
Game game_at(std::uint16_t galaxy_number, const Dock& dock, const Ship& ship,
             const Generators& generators);
