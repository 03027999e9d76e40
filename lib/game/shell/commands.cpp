// The command table and the dispatcher.
#include "shell/commands.h"

#include <array>
#include <string_view>

#include "io/output.h"
#include "navigation/charts.h"
#include "navigation/travel.h"
#include "shell/housekeeping.h"
#include "ship/hold.h"
#include "trade/market_report.h"
#include "trade/trading.h"

// Each row's handler shows which parts of the game its command reads and changes.
constexpr CommandEntry command_table[COMMAND_COUNT] = {
    {"buy", Argument::GoodAndAmount,
     [](Game& g, Output& out, char* rest) {
         return cmd_buy(g.ship, g.dock.current_market, out, rest);
     }},
    {"sell", Argument::GoodAndAmount,
     [](Game& g, Output& out, char* rest) {
         return cmd_sell(g.ship, g.dock.current_market, out, rest);
     }},
    {"fuel", Argument::Number,
     [](Game& g, Output& out, char* rest) { return cmd_fuel(g.ship, out, rest); }},
    {"jump", Argument::SystemName,
     [](Game& g, Output& out, char* rest) {
         // Of the ship only the tank is handed over, by reference, so a jump can spend fuel but
         // cannot reach the cash.
         return cmd_jump(*g.galaxy, g.ship.fuel, g.dock, g.generators, out, rest);
     }},
    {"cash", Argument::Number,
     [](Game& g, Output& out, char* rest) { return cmd_cash(g.ship.cash, out, rest); }},
    {"mkt", Argument::None,
     [](Game& g, Output& out, char*) { return cmd_mkt(g.ship, g.dock.current_market, out); }},
    {"help", Argument::None, [](Game&, Output& out, char*) { return cmd_help(out); }},
    {"hold", Argument::Number,
     [](Game& g, Output& out, char* rest) { return cmd_hold(g.ship, out, rest); }},
    {"sneak", Argument::SystemName,
     [](Game& g, Output& out, char* rest) {
         return cmd_sneak(*g.galaxy, g.dock, g.generators, out, rest);
     }},
    {"local", Argument::None,
     [](Game& g, Output& out, char*) {
         return cmd_local(*g.galaxy, g.galaxy_number, g.dock.current_system, g.ship.fuel, out);
     }},
    {"info", Argument::SystemName,
     [](Game& g, Output& out, char* rest) {
         return cmd_info(*g.galaxy, g.dock.current_system, out, rest);
     }},
    {"galhyp", Argument::None,
     [](Game& g, Output&, char*) { return cmd_galhyp(g.galaxy_number, g.galaxy); }},
    {"quit", Argument::None, [](Game& g, Output&, char*) { return cmd_quit(g.quit_requested); }},
    {"rand", Argument::None, [](Game& g, Output&, char*) { return cmd_rand(g.generators); }},
};

namespace {

// Command values count from 1 and the table from 0, hence the minus 1. The string_view operand
// makes == compare the text, not two addresses.
constexpr bool names_row(Command command, std::string_view word) {
    return command_table[static_cast<std::uint16_t>(command) - 1].word == word;
}
// Ties the enum's order to the table's: a row added, moved or renamed on one side alone stops the
// build. A new last command must also replace Rand in the final test.
static_assert(names_row(Command::Buy, "buy") && names_row(Command::Sell, "sell") &&
              names_row(Command::Fuel, "fuel") && names_row(Command::Jump, "jump") &&
              names_row(Command::Cash, "cash") && names_row(Command::Mkt, "mkt") &&
              names_row(Command::Help, "help") && names_row(Command::Hold, "hold") &&
              names_row(Command::Sneak, "sneak") && names_row(Command::Local, "local") &&
              names_row(Command::Info, "info") && names_row(Command::Galhyp, "galhyp") &&
              names_row(Command::Quit, "quit") && names_row(Command::Rand, "rand") &&
              static_cast<std::uint16_t>(Command::Rand) == COMMAND_COUNT);

// The rows whose words begin with each letter, in table order, and how many there are: a
// lookup tries only those, at most two, instead of every row in turn (the lookup was 8 % of
// a scripted game's instructions; see docs/performance.md).
struct LetterRows {
    std::uint8_t count = 0;
    // Table indexes from 0. Only the first `count` entries mean anything; the zeros after them
    // would read as the row of buy.
    std::uint8_t rows[COMMAND_COUNT] = {};
};
constexpr auto ROWS_BY_LETTER = [] {
    std::array<LetterRows, 26> letters{};
    for (std::uint8_t row = 0; row < COMMAND_COUNT; ++row) {
        // A table word must begin with a small letter: any other first character gives an index
        // outside the 26, which fails the build because this runs while compiling.
        LetterRows& letter = letters[static_cast<std::size_t>(command_table[row].word[0] - 'a')];
        // Rows are appended in ascending order, so 's' holds 1 (sell), then 8 (sneak).
        letter.rows[letter.count++] = row;
    }
    return letters;
}();

}  // namespace

// Returns the row number from 1, or 0 for none. The earlier table row wins a shared prefix: "s"
// gives 2 (sell), and it takes "sn" to give 9 (sneak).
std::uint16_t find_command(const char* word) {
    const char first = lower_char(word[0]);
    // Turns away the empty word too, whose first character is the terminator, and keeps the index
    // below within 0..25.
    if (first < 'a' || first > 'z') return 0;
    const LetterRows& letter = ROWS_BY_LETTER[static_cast<std::size_t>(first - 'a')];
    for (std::uint8_t k = 0; k < letter.count; ++k) {
        if (is_prefix(word, command_table[letter.rows[k]].word))
            return static_cast<std::uint16_t>(letter.rows[k] + 1);
    }
    return 0;
}

// `word` is a copy, but `rest` points into `line`, so the result must not be used after the line's
// buffer is gone.
ParsedLine parse_line(const char* line) {
    ParsedLine parsed;
    parsed.rest = split_word(line, parsed.word);
    parsed.row = find_command(parsed.word);
    return parsed;
}

bool parse_command(Game& game, Output& out, char* line) {
    const ParsedLine parsed = parse_line(line);
    // A blank line ends here as well, with nothing between the brackets.
    if (parsed.row == 0) {
        out.print("\n Bad command (", parsed.word, ")");
        return false;
    }
    // `rest` came back as a pointer to const; its offset applied to `line` gives the handler a
    // writable pointer to the same place. For "buy food 5" the offset is 4.
    return command_table[parsed.row - 1].handler(game, out, line + (parsed.rest - line));
}

// Tries ever longer beginnings of the row's word through find_command, so the answer follows its
// tie rule: "s" for sell, "sn" for sneak. `row` counts from 1; 0 would read before the table.
std::string_view shortest_word(std::uint16_t row) {
    const char* word = command_table[row - 1].word;
    // Zero-filled, so the letters copied so far always end in a terminator.
    char start[WORD_LEN] = {};
    for (std::size_t n = 1; word[n - 1] != '\0'; ++n) {
        start[n - 1] = word[n - 1];
        // The view is cut from the table's word, not from `start`, which is gone on return.
        if (find_command(start) == row) return std::string_view(word, n);
    }
    return word;  // a word finds its own row, at the latest whole
}
