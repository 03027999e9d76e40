// Program entry: set up a new game and play it on standard input and output.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/game_state.h"
#include "io/line_reader.h"
#include "io/output.h"
#include "shell/new_game.h"
#include "shell/prompt_loop.h"

int main() {
    GameState state{};  // zeroed before the set-up runs; lives for the whole game
    FdSink sink(STDOUT_FILENO);
    Output out(sink);
    FdSource source(STDIN_FILENO);
    LineReader in(source, out);

    start_new_game(state, out);
    if (run_prompt_loop(state, in, out)) return 0;
    // A lost transcript is a failure, not a quiet success.
    std::fprintf(stderr, "quorvantix: write error: %s\n", std::strerror(sink.error()));
    return 1;
}
