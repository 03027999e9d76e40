// The line loop: show the cash, read a command line, dispatch it, until quit or the end.
#pragma once

#include <string_view>

#include "io/line_reader.h"

class Output;
struct Game;

// The prompt is a blank line, then the cash: "\n\nCash :100.0>". A line editor shows the
// part after the blank line itself, so the two parts are apart.
inline constexpr char PROMPT_BREAK[] = "\n\n";

// How a run of the line loop ended: by quit or the end of the input, or by a failure, after
// which everything the game wrote before it has been handed to the output's sink.
enum class RunEnd {
    Played,
    WriteFailed,  // the output's sink refused a write
    ReadFailed,   // the line source's read failed: its error() says why
    KeepFailed,   // the line keeper could not keep a line: it knows why
};

// Where a front end keeps a game as its lines (they are all a game is): it is handed each
// line the game has carried out, after its answer and before the next prompt, unless the
// line ended the game. Where the lines go is the front end's.
class LineKeeper {
  public:
    virtual ~LineKeeper() = default;
    // `kept` is the line as kept_line() writes it, its line feed included. False when it
    // could not be kept: the game then ends, since what follows would not be kept either.
    virtual bool keep(std::string_view kept) = 0;
};

// Runs a started game on the lines of `in` until quit, the end of input or a failure,
// handing each line carried out to `keeper` where there is one.
RunEnd run_game(Game& game, LineSource& in, Output& out, LineKeeper* keeper = nullptr);

// For a front end that is handed one line at a time instead of reading them (the browser's):
// the first prompt after the set-up, and each line's answer with the next prompt, which does
// not come once the game has ended. The bytes are the line loop's.
void write_prompt(const Game& game, Output& out);
void play_line(Game& game, Output& out, LineStatus status, char (&line)[WORD_LEN]);

bool game_ended(const Game& game);

// One line given whole as text (no line feed in it), answered as the line loop answers it:
// the line rule first, so that a text too long is refused as a typed one is, then its
// command. False when the line is refused, by the line rule or by its command. No prompt.
bool answer_text(Game& game, Output& out, std::string_view text);
