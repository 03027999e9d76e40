// The prompt loop.
#include "shell/prompt_loop.h"

#include "core/game_state.h"
#include "io/line_reader.h"
#include "io/output.h"
#include "shell/commands.h"

bool run_prompt_loop(GameState& state, LineReader& in, Output& out) {
    while (!state.quit_requested) {
        out.print("\n\nCash :", Tenths{state.cash}, '>');
        // The reader puts the prompt on screen before it waits for the player.
        char line[WORD_LEN];
        const LineStatus status = in.next(line);
        if (status == LineStatus::End) break;
        if (status == LineStatus::TooLong) {
            // Refused whole: cutting it could change what was asked ('sell liquor/wines 10').
            out.write("\nLine too long (19 characters at most)");
            continue;
        }
        parse_command(state, out, line);
    }
    return out.flush();
}
