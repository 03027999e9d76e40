// The command table and the dispatcher that serves the player and the scripted set-up.
#pragma once

#include "core/constants.h"
#include "io/words.h"

struct GameState;
class Output;

// A command's handler gets the rest of the line after the command word, which it may take
// further words off, and returns false only when it refuses its input with a message.
using Handler = bool (*)(GameState& state, Output& out, char* rest);

struct CommandEntry {
    char word[WORD_LEN];
    Handler handler;
};

// In this order, which decides what an abbreviation means: 's' is sell, 'h' is help.
extern const CommandEntry command_table[COMMAND_COUNT];

// Takes the command word off `line`, runs the first command it is a prefix of with the rest,
// and returns the handler's result; an unknown word is echoed back and gives false.
bool parse_command(GameState& state, Output& out, char* line);
