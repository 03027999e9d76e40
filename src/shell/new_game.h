// Bringing a zeroed GameState to the first moment of a game.
#pragma once

struct GameState;
class Output;

// Greets the player, builds galaxy 1, docks at system 7 with a full tank, and runs
// "hold 20", "cash +100" and "help" through the dispatcher.
void start_new_game(GameState& state, Output& out);
