// The prompt loop, and the prompt and the answer to a line that every front end shares.
#include "shell/prompt_loop.h"

#include "core/game_state.h"
#include "io/output.h"
#include "shell/commands.h"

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

bool run_prompt_loop(GameState& state, LineReader& in, Output& out) {
    while (!state.quit_requested) {
        out.write(PROMPT_BREAK);
        write_cash_prompt(state, out);
        // The reader puts the prompt on screen before it waits for the player.
        char line[WORD_LEN];
        const LineStatus status = in.next(line);
        if (status == LineStatus::End) break;
        answer_line(state, out, status, line);
    }
    return out.flush();
}
