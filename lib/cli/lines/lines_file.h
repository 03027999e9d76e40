// A game's lines file named on a command line (the atlas's --after, the game's --resume):
// opened, and played into a new game through the game's own line reader and line loop.
#pragma once

#include <string>

class LineKeeper;
class Output;
struct Game;

// How playing a lines file ended: with the game going on from where the lines leave it, or
// refused, for a reason refusal() words.
enum class LinesPlayed {
    Playing,
    Unreadable,       // the system's: the file cannot be opened or read
    EndsTheGame,      // the file's: a line of it quits
    LastLineUnended,  // the file's: its last line has no line feed, and the next would join it
    NotKept,          // the keeper could not keep a line: it knows why
};

class LinesFile {
  public:
    // Opens `path` to read; "-" is standard input, read but left open.
    explicit LinesFile(std::string path);
    ~LinesFile();
    LinesFile(const LinesFile&) = delete;
    LinesFile& operator=(const LinesFile&) = delete;

    // The file's descriptor, or -1 when it could not be opened.
    int descriptor() const { return fd_; }

    // Starts a new game in `game` (zeroed), its welcome written to `start_shown` where one is
    // given and thrown away otherwise, then plays the file's lines in it, their answers
    // thrown away, handing each line to `keeper` where one is given. Once only; a file that
    // could not be opened is Unreadable, with nothing started.
    LinesPlayed play(Game& game, Output* start_shown = nullptr, LineKeeper* keeper = nullptr);

    // Why the file was refused, as a message says it after the program's name: "cannot read
    // 'FILE': the system's reason", or what in the file ends the game. Empty for Playing and
    // NotKept.
    std::string refusal(LinesPlayed played) const;

  private:
    std::string path_;
    int fd_;
    int error_;  // of the open or the read that failed
};
