// The prompt loop.
#include "shell/main_loop.h"

#include "shell/commands.h"
#include "shell/game_state.h"
#include "shell/line_reader.h"
#include "shell/output.h"

bool run_prompt_loop(GameState& state, LineReader& in, Output& out) {
    while (!state.quit_requested) {
        char* p = out.reserve(32);
        p = Output::format_text(p, "\n\nCash :");
        p = Output::format_tenths(p, state.cash);
        *p++ = '>';
        out.commit(p);
        // The prompt must be on screen before the game waits for the player; a piped script
        // whose next line is already here is answered without a write per command.
        if (!in.line_waiting()) out.flush();
        if (out.failed()) return false;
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
