// A started game with its output captured, for driving commands in-process.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "io/output.h"
#include "shell/commands.h"
#include "shell/game.h"
#include "shell/new_game.h"
#include "support/memory_sink.h"

class NewGame : public ::testing::Test {
  protected:
    void SetUp() override {
        start_new_game(game, captured.out());
        startup = captured.take();
    }

    // Dispatches one command line as the line loop would and returns what it printed.
    std::string run(const char* line) {
        char buffer[WORD_LEN] = {};
        std::strncpy(buffer, line, WORD_LEN - 1);
        last_result = parse_command(game, captured.out(), buffer);
        return captured.take();
    }

    const StarSystem& here() const { return game.galaxy->systems[game.dock.current_system]; }

    // Zeroed as at program start.
    std::unique_ptr<Game> owned = std::make_unique<Game>();
    Game& game = *owned;
    CapturedOutput captured;
    std::string startup;
    bool last_result = false;
};

// Index of the system called `name` in `galaxy`, or -1.
inline int system_index(const Galaxy& galaxy, const char* name) {
    for (int i = 0; i < SYSTEM_COUNT; ++i) {
        if (std::strcmp(galaxy.systems[i].name, name) == 0) return i;
    }
    return -1;
}
