// The command table and the dispatcher that serves the player and the scripted set-up.
#pragma once

#include "shell/constants.h"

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

// The row, from 1, of the first command that `word` abbreviates, or 0: match_word over the
// command table, trying only the rows that begin with the word's letter.
std::uint16_t match_command(const char* word);

// Takes the command word off `line`, runs the first command it is a prefix of with the rest,
// and returns the handler's result; an unknown word is echoed back and gives false.
bool parse_command(GameState& state, Output& out, char* line);
