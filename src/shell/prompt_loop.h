// The prompt loop: show the cash, read a command line, dispatch it, until quit or the end.
#pragma once

class LineReader;
class Output;
struct GameState;

// Runs the game until quit or the end of input; returns false when output could not be
// written, true otherwise.
bool run_prompt_loop(GameState& state, LineReader& in, Output& out);
