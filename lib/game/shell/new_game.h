// The one way to start a game: a zeroed Game brought to its first moment.
#pragma once

struct Game;
class Output;

// Greets the player, takes galaxy 1, docks at system 7 with a full tank, and runs
// "hold 20", "cash +100" and "help" through the dispatcher. The first prompt is the line
// loop's.
void start_new_game(Game& game, Output& out);
