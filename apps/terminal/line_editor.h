// Lines typed at a terminal, read through libedit with history and completion, where the
// build knows libedit, both standard streams are terminals and libedit is installed.
#pragma once

#include "advisor.h"
#include "io/line_reader.h"

class Output;
struct Game;

// True when lines can be edited here: the build knows libedit, standard input and standard
// output are both terminals, and libedit can be opened (it is loaded only then).
bool line_editing_available();

// The editor as the line loop's source, while this lives: it shows the prompt itself, after
// what the game has written so far, and completes words from the game being played. Ctrl-D
// at an empty line ends the input, and the prompt line is ended, so that the shell's prompt
// starts on a line of its own. The advisor's keys plan the best run from the game as it
// stands and put its lines into the line (see Advisor). One at a time: libedit's readline
// interface is global. (No heap until the advisor is asked: a game that allocates nothing
// needs none of the C++ runtime's start-up.)
class LineEditing {
  public:
    // Opens the editor where line_editing_available() says so, its advisor planning runs of
    // this shape.
    LineEditing(const Game& game, Output& out, const AdviceShape& advice);
    ~LineEditing();
    LineEditing(const LineEditing&) = delete;
    LineEditing& operator=(const LineEditing&) = delete;

    // The editor, or null when lines are not edited here.
    LineSource* source() const { return source_; }

  private:
    LineSource* source_ = nullptr;
};
