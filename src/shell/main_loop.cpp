// The prompt loop.
#include "shell/main_loop.h"

#include "shell/commands.h"
#include "shell/game_state.h"
#include "shell/line_reader.h"
#include "shell/output.h"

bool run_prompt_loop(GameState& state, LineReader& in, Output& out) {
    while (!state.quit_requested) {
        out.print("\n\nCash :%.1f>", state.cash / 10.0);
        if (!out.flush()) return false;  // the player must see the prompt before we wait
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
