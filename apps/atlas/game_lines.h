// The atlas's --after FILE: a new game played through the lines a game has read so far, so
// that the planner can go on from where the ship stands.
#pragma once

#include <optional>
#include <string>

#include "shell/game.h"

struct GameFromLines {
    std::optional<Game> game;  // as the lines leave it
    // Why there is none: the file ends the game, or could not be read ("cannot read 'FILE':
    // the system's reason"); and whether that was the system's doing (a read) or the file's.
    std::string refusal;
    bool read_failed = false;
};

// Plays the lines of `path` ("-": standard input) in a new game through the game's own line
// reader and line loop, its output thrown away. A file that ends the game is refused: one that
// quits, or whose last line has no line feed, which the next line typed would join.
GameFromLines play_lines_of(const std::string& path);
