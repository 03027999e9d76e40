// The prompt loop, and the prompt and the answer to a line that every front end shares.
#include "shell/prompt_loop.h"

#include "core/game_state.h"
#include "io/output.h"
#include "shell/commands.h"
#include "shell/new_game.h"

void write_cash_prompt(const GameState& state, Output& out) {
    out.print("Cash :", Tenths{state.cash}, '>');
}

void answer_line(GameState& state, Output& out, LineStatus status, char (&line)[WORD_LEN]) {
    if (status == LineStatus::TooLong) {
        // Refused whole: cutting it could change what was asked ('sell liquor/wines 10').
        out.write("\nLine too long (19 characters at most)");
        return;
    }
    parse_command(state, out, line);
}

namespace {

void write_prompt(const GameState& state, Output& out) {
    out.write(PROMPT_BREAK);
    write_cash_prompt(state, out);
}

}  // namespace

void begin_game(GameState& state, Output& out) {
    start_new_game(state, out);
    write_prompt(state, out);
}

void play_line(GameState& state, Output& out, LineStatus status, char (&line)[WORD_LEN]) {
    answer_line(state, out, status, line);
    if (!game_ended(state)) write_prompt(state, out);
}

bool game_ended(const GameState& state) {
    return state.quit_requested;
}

bool run_prompt_loop(GameState& state, LineReader& in, Output& out) {
    // The reader puts each prompt on screen before it waits for the player.
    while (!game_ended(state)) {
        char line[WORD_LEN];
        const LineStatus status = in.next(line);
        if (status == LineStatus::End) break;
        play_line(state, out, status, line);
    }
    return out.flush();
}
