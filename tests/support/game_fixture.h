// A started game with its output captured, for driving commands in-process.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/game_state.h"
#include "io/output.h"
#include "shell/commands.h"
#include "shell/new_game.h"
#include "support/memory_sink.h"

class NewGame : public ::testing::Test {
  protected:
    void SetUp() override {
        start_new_game(state, captured.out());
        startup = captured.take();
    }

    // Dispatches one command line as the prompt loop would and returns what it printed.
    std::string run(const char* line) {
        char buffer[WORD_LEN] = {};
        std::strncpy(buffer, line, WORD_LEN - 1);
        last_result = parse_command(state, captured.out(), buffer);
        return captured.take();
    }

    // The state is large: keep it off the stack, zeroed as at program start.
    std::unique_ptr<GameState> owned = std::make_unique<GameState>();
    GameState& state = *owned;
    CapturedOutput captured;
    std::string startup;
    bool last_result = false;
};

// Index of the system called `name` in the current galaxy, or -1.
inline int system_index(const GameState& state, const char* name) {
    for (int i = 0; i < SYSTEM_COUNT; ++i) {
        if (std::strcmp(state.systems[i].name, name) == 0) return i;
    }
    return -1;
}
