// The local chart and the info report: the galaxy as the ship's computer shows it.
#pragma once

struct GameState;
class Output;

// Charts every system within a tank's range, marking those the fuel reaches.
bool cmd_local(GameState& state, Output& out, char* rest);
// The full report of the system named by the rest of the line.
bool cmd_info(GameState& state, Output& out, char* rest);
