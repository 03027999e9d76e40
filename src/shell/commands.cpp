// Dispatching command lines by the first command word they abbreviate.
#include "shell/commands.h"

#include "galaxy/navigation.h"
#include "galaxy/travel.h"
#include "market/hold.h"
#include "market/market_report.h"
#include "market/trading.h"
#include "shell/housekeeping.h"
#include "shell/output.h"
#include "shell/text.h"

const CommandEntry command_table[COMMAND_COUNT] = {
    {"buy", cmd_buy},     {"sell", cmd_sell},   {"fuel", cmd_fuel}, {"jump", cmd_jump},
    {"cash", cmd_cash},   {"mkt", cmd_mkt},     {"help", cmd_help}, {"hold", cmd_hold},
    {"sneak", cmd_sneak}, {"local", cmd_local}, {"info", cmd_info}, {"galhyp", cmd_galhyp},
    {"quit", cmd_quit},   {"rand", cmd_rand},
};

bool parse_command(GameState& state, Output& out, char* line) {
    char word[WORD_LEN];
    split_word(line, word);
    const std::uint16_t row = match_word(word, command_table, COMMAND_COUNT, &CommandEntry::word);
    if (row == 0) {
        out.write("\n Bad command (");
        out.write(word);
        out.write(")");
        return false;
    }
    return command_table[row - 1].handler(state, out, line);
}
