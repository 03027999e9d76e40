// The command table and the dispatcher that serves the player and the scripted set-up.
#pragma once

#include <cstdint>
#include <string_view>

#include "io/words.h"
#include "shell/game.h"

class Output;

inline constexpr std::uint16_t COMMAND_COUNT = 14;  // rows of the command table

// What a command takes after its word: completion offers words by it.
enum class Argument : std::uint8_t {
    None,           // mkt, help, local, galhyp, quit, rand
    GoodAndAmount,  // buy, sell: a trade good, then a number of units
    SystemName,     // jump, sneak, info: the start of a system's name, the rest of the line
    Number,         // fuel, cash, hold
};

// A command's handler gets the rest of the line after the command word, which it may take
// further words off, and returns false only when it refuses its input with a message. It
// hands the part of the game the command works on to the subsystem that carries it out.
using Handler = bool (*)(Game& game, Output& out, char* rest);

struct CommandEntry {
    char word[WORD_LEN];
    Argument argument;
    Handler handler;
};

// In this order, which decides what an abbreviation means: 's' is sell, 'h' is help.
extern const CommandEntry command_table[COMMAND_COUNT];

// The number, from 1, of the first row of the table that `word` is a prefix of (any case); 0
// for none. The same as match_word over the table.
std::uint16_t find_command(const char* word);

// What the dispatcher reads of a typed line: the row, from 1, of the command its first word
// names (0 for none), that word as typed (cut to WORD_LEN - 1 characters), and the rest of the
// line after the one character that ended the word. Completion and the browser's engine read
// a line so, as the dispatcher does.
struct ParsedLine {
    std::uint16_t row;
    char word[WORD_LEN];
    const char* rest;
};
ParsedLine parse_line(const char* line);

// Takes the command word off `line`, runs the first command it is a prefix of with the rest,
// and returns the handler's result; an unknown word is echoed back and gives false.
bool parse_command(Game& game, Output& out, char* line);

// The rows of the table by their commands, from 1, for the places that write a command's line.
enum class Command : std::uint16_t {
    Buy = 1,
    Sell,
    Fuel,
    Jump,
    Cash,
    Mkt,
    Help,
    Hold,
    Sneak,
    Local,
    Info,
    Galhyp,
    Quit,
    Rand
};

// The shortest start of the command's word that finds its row, as a planner writes it in the
// lines a player types: "b" for buy, "s" for sell, "sn" for sneak.
std::string_view shortest_word(std::uint16_t row);
inline std::string_view shortest_word(Command command) {
    return shortest_word(static_cast<std::uint16_t>(command));
}
