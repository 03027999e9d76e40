// The command table and the dispatcher.
#include "shell/commands.h"

#include "io/output.h"
#include "io/words.h"
#include "market/hold.h"
#include "market/market_report.h"
#include "market/trading.h"
#include "navigation/charts.h"
#include "navigation/travel.h"
#include "shell/housekeeping.h"

// Splits the first word off a line, finds its table row and calls that row's handler with the
// remaining text. The table pairs each word with its function, so dispatch needs no separate case
// per command.
constexpr CommandEntry command_table[COMMAND_COUNT] = {
    {"buy", cmd_buy},     {"sell", cmd_sell},   {"fuel", cmd_fuel}, {"jump", cmd_jump},
    {"cash", cmd_cash},   {"mkt", cmd_mkt},     {"help", cmd_help}, {"hold", cmd_hold},
    {"sneak", cmd_sneak}, {"local", cmd_local}, {"info", cmd_info}, {"galhyp", cmd_galhyp},
    {"quit", cmd_quit},   {"rand", cmd_rand},
};

bool parse_command(GameState& state, Output& out, char* line) {
    char word[WORD_LEN];
    char* const rest = split_word(line, word);
    const std::uint16_t row = match_word(word, command_table, COMMAND_COUNT);
    if (row == 0) {
        out.print("\n Bad command (", word, ")");
        return false;
    }
    // Row 1 is entry 0, buy, since row 0 means no match. The handler's result passes through
    // unchanged.
    return command_table[row - 1].handler(state, out, rest);
}
