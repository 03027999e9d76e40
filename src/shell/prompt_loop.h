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

// The one way to run a game, for every front end that hands it whole lines: begin it, then
// play one line at a time. Each writes the game's output up to and including the next
// prompt, which does not come once the game has ended.
void begin_game(GameState& state, Output& out);  // on a zeroed state
void play_line(GameState& state, Output& out, LineStatus status, char (&line)[WORD_LEN]);
bool game_ended(const GameState& state);

// Runs a begun game's lines from `in` until quit or the end of input; returns false when
// output could not be written, true otherwise.
bool run_prompt_loop(GameState& state, LineReader& in, Output& out);
