// The line loop, and the prompt and the answer to a line that every front end shares.
#include "shell/prompt_loop.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "io/format.h"
#include "io/output.h"
#include "shell/commands.h"
#include "shell/game.h"

namespace {

constexpr char CASH_LABEL[] = "Cash :";
constexpr std::size_t CASH_PROMPT_MOST = sizeof CASH_LABEL - 1 + TENTHS_TEXT_MOST + 1;

// "Cash :100.0>", in `text`; returns its length.
std::string_view cash_prompt(const Game& game, char (&text)[CASH_PROMPT_MOST]) {
    std::memcpy(text, CASH_LABEL, sizeof CASH_LABEL - 1);
    char* end = format_tenths(text + sizeof CASH_LABEL - 1, game.ship.cash);
    *end++ = '>';
    return std::string_view(text, static_cast<std::size_t>(end - text));
}

constexpr std::size_t digits(std::size_t n) {
    return n < 10 ? 1 : 1 + digits(n / 10);
}

// The refusal of a line too long, "\nLine too long (19 characters at most)", its number the
// line rule's.
constexpr std::size_t LONGEST_LINE = WORD_LEN - 1;
constexpr char TOO_LONG_HEAD[] = "\nLine too long (";
constexpr char TOO_LONG_TAIL[] = " characters at most)";
constexpr auto TOO_LONG = [] {
    std::array<char, sizeof TOO_LONG_HEAD - 1 + digits(LONGEST_LINE) + sizeof TOO_LONG_TAIL - 1>
        text{};
    std::size_t at = 0;
    for (const char c : std::string_view(TOO_LONG_HEAD))
        text[at++] = c;
    for (std::size_t n = LONGEST_LINE, d = digits(LONGEST_LINE); d > 0; n /= 10)
        text[at + --d] = static_cast<char>('0' + n % 10);
    at += digits(LONGEST_LINE);
    for (const char c : std::string_view(TOO_LONG_TAIL))
        text[at++] = c;
    return text;
}();

// Carries out what was read of one line: its command, or the refusal of a line too long.
bool answer_line(Game& game, Output& out, LineStatus status, char (&line)[WORD_LEN]) {
    if (status == LineStatus::TooLong) {
        out.write(std::string_view(TOO_LONG.data(), TOO_LONG.size()));
        return false;
    }
    return parse_command(game, out, line);
}

}  // namespace

RunEnd run_game(Game& game, LineSource& in, Output& out, LineKeeper* keeper) {
    RunEnd end = RunEnd::Played;
    while (!game_ended(game)) {
        out.write(PROMPT_BREAK);
        char text[CASH_PROMPT_MOST];
        char line[WORD_LEN];
        const LineStatus status = in.next_line(cash_prompt(game, text), line);
        if (status == LineStatus::End) break;
        if (status == LineStatus::Failed) {
            end = RunEnd::ReadFailed;
            break;
        }
        // Taken as read, before the dispatcher, which is handed the line to cut up as it likes.
        char kept[KEPT_LINE_MOST];
        const std::size_t kept_size = keeper != nullptr ? kept_line(status, line, kept) : 0;
        answer_line(game, out, status, line);
        if (keeper != nullptr && !game_ended(game) && !keeper->keep({kept, kept_size})) {
            end = RunEnd::KeepFailed;
            break;
        }
    }
    if (!out.flush()) return RunEnd::WriteFailed;
    return end;
}

void write_prompt(const Game& game, Output& out) {
    char text[CASH_PROMPT_MOST];
    out.write(PROMPT_BREAK);
    out.write_short(cash_prompt(game, text));
}

void play_line(Game& game, Output& out, LineStatus status, char (&line)[WORD_LEN]) {
    answer_line(game, out, status, line);
    if (!game_ended(game)) write_prompt(game, out);
}

bool game_ended(const Game& game) {
    return game.quit_requested;
}

bool answer_text(Game& game, Output& out, std::string_view text) {
    char line[WORD_LEN];
    const std::size_t kept = std::min(text.size(), sizeof line);
    std::memcpy(line, text.data(), kept);
    return answer_line(game, out, finish_line(line, text.size(), true), line);
}
