// The commands that belong to no trade or travel: help, quit, rand and cash.
#pragma once

struct GameState;
class Output;

bool cmd_help(GameState& state, Output& out, char* rest);
// Asks the prompt loop to end the game; what was printed is still delivered.
bool cmd_quit(GameState& state, Output& out, char* rest);
// Switches between the C library's generator and our own; neither loses its place.
bool cmd_rand(GameState& state, Output& out, char* rest);
// Adds ten times the typed number, in tenths of a credit, to the cash.
bool cmd_cash(GameState& state, Output& out, char* rest);
