// The game at a terminal: the prompt loop with lines read through libedit, with history
// and completion, where the build has libedit and both standard streams are terminals.
#pragma once

class Output;
struct GameState;

// True when lines can be edited here: the build has libedit, and standard input and
// standard output are both terminals.
bool line_editing_available();

// Runs the game until quit or Ctrl-D at an empty line; returns false when output could not
// be written. The prompt and every answer are the bytes the plain prompt loop writes; at the
// end the prompt line is ended, so that the shell's prompt starts on a line of its own.
bool run_line_editor(GameState& state, Output& out);
