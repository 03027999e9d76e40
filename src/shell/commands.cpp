// Dispatching command lines by the first command word they abbreviate.
#include "shell/commands.h"

#include <array>
#include <cstdint>

#include "galaxy/navigation.h"
#include "galaxy/travel.h"
#include "market/hold.h"
#include "market/market_report.h"
#include "market/trading.h"
#include "shell/housekeeping.h"
#include "shell/output.h"
#include "shell/text.h"

constexpr CommandEntry command_table[COMMAND_COUNT] = {
    {"buy", cmd_buy},     {"sell", cmd_sell},   {"fuel", cmd_fuel}, {"jump", cmd_jump},
    {"cash", cmd_cash},   {"mkt", cmd_mkt},     {"help", cmd_help}, {"hold", cmd_hold},
    {"sneak", cmd_sneak}, {"local", cmd_local}, {"info", cmd_info}, {"galhyp", cmd_galhyp},
    {"quit", cmd_quit},   {"rand", cmd_rand},
};

namespace {

// For each letter, the rows whose word begins with it, in table order: only those can
// match a word that begins with that letter, and every command word begins with a letter.
constexpr int MOST_ROWS_A_LETTER = 3;
constexpr auto ROWS_BY_LETTER = [] {
    std::array<std::array<std::uint8_t, MOST_ROWS_A_LETTER>, 26> rows{};
    for (std::uint8_t row = 1; row <= COMMAND_COUNT; ++row) {
        auto& slots =
            rows[static_cast<std::size_t>(upper_char(command_table[row - 1].word[0]) - 'A')];
        for (std::uint8_t& slot : slots) {
            if (slot == 0) {
                slot = row;
                break;
            }
        }
    }
    return rows;
}();

}  // namespace

std::uint16_t match_command(const char* word) {
    const auto letter = static_cast<unsigned char>(upper_char(word[0]) - 'A');
    if (letter >= 26) return 0;
    for (std::uint8_t row : ROWS_BY_LETTER[letter]) {
        if (row == 0) break;
        if (is_prefix(word, command_table[row - 1].word)) return row;
    }
    return 0;
}

bool parse_command(GameState& state, Output& out, char* line) {
    char word[WORD_LEN];
    split_word(line, word);
    const std::uint16_t row = match_command(word);
    if (row == 0) {
        out.write("\n Bad command (");
        out.write(word);
        out.write(")");
        return false;
    }
    return command_table[row - 1].handler(state, out, line);
}
