// The prompt loop: show the cash, read a command line, dispatch it, until quit or the end.
#pragma once

#include "io/line_reader.h"

class Output;
struct GameState;

// The prompt is a blank line, then the cash: "\n\nCash :100.0>". A line editor shows the
// part after the blank line itself, so the two parts are written apart.
inline constexpr char PROMPT_BREAK[] = "\n\n";
void write_cash_prompt(const GameState& state, Output& out);

// Carries out what was read of one line: its command, or the refusal of a line too long.
void answer_line(GameState& state, Output& out, LineStatus status, char (&line)[WORD_LEN]);

// Runs the game until quit or the end of input; returns false when output could not be
// written, true otherwise.
bool run_prompt_loop(GameState& state, LineReader& in, Output& out);
