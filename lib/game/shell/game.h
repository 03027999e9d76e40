// A game: the parts that each command works on, composed. Only the command handlers see it
// whole; everything below them takes the part it uses.
#pragma once

#include <cstdint>

#include "galaxy/galaxy.h"
#include "market/dock.h"
#include "random/generators.h"
#include "ship/ship.h"

struct Game {
    const Galaxy* galaxy;        // the current galaxy, one of the eight built by the compiler
    std::int16_t galaxy_number;  // 1..8
    Ship ship;
    Dock dock;
    Generators generators;
    bool quit_requested;  // set by the quit command; the line loop then ends the game
};
