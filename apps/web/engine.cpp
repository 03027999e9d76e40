// The browser edition's engine: the game's library behind a few calls from the page's script.
// Lines go in as bytes and the game's output comes back as bytes, exactly as the native game
// reads and writes them; the page decodes them for display.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "chart/star_chart.h"
#include "io/line_reader.h"
#include "io/output.h"
#include "io/string_sink.h"
#include "shell/completion.h"
#include "shell/game.h"
#include "shell/new_game.h"
#include "shell/prompt_loop.h"

namespace {

// The one game of the page; the page's script holds no pointer of its own.
struct WebGame {
    Game game{};
    StringSink sink;
    Output out{sink};
    std::string reply;  // the output of the last call
};
std::unique_ptr<WebGame> web;
Completions found;  // the last completion's candidates

// The first bytes of the line being played: the line rule needs no more of a line than this,
// so however long a line is, the page hands over these and its length.
char typed[WORD_LEN];

void take_reply() {
    web->out.flush();
    web->reply = std::move(web->sink.text);
    web->sink.text.clear();
}

}  // namespace

extern "C" {

// A new game: the welcome, the help and the first prompt, as the output of this call.
EMSCRIPTEN_KEEPALIVE void qv_begin() {
    web = std::make_unique<WebGame>();
    start_new_game(web->game, web->out);
    write_prompt(web->game, web->out);
    take_reply();
}

// Where the page puts the first bytes (up to WORD_LEN) of the line it is about to play.
EMSCRIPTEN_KEEPALIVE char* qv_line_buffer() {
    return typed;
}

// Plays one line of `length` bytes, its first bytes in the line buffer, by the native game's
// line rule: refused whole when too long, whatever its length. A typed line is ended by a
// line feed; only the last line of a script can be without one. Nothing is played once the
// game has ended.
EMSCRIPTEN_KEEPALIVE void qv_play(std::size_t length, int ended_by_feed) {
    if (!web) return;
    if (game_ended(web->game)) {
        web->reply.clear();
        return;
    }
    char line[WORD_LEN];
    std::memcpy(line, typed, WORD_LEN);
    const LineStatus status = finish_line(line, length, ended_by_feed != 0);
    play_line(web->game, web->out, status, line);
    take_reply();
}

// The bytes the last call wrote, and how many.
EMSCRIPTEN_KEEPALIVE const char* qv_output() {
    return web ? web->reply.data() : "";
}
EMSCRIPTEN_KEEPALIVE std::size_t qv_output_size() {
    return web ? web->reply.size() : 0;
}

EMSCRIPTEN_KEEPALIVE int qv_ended() {
    return web && game_ended(web->game) ? 1 : 0;
}

// The star chart of the current galaxy: the current system marked, the circle that the fuel
// in the tank reaches, and the systems in reach joined.
EMSCRIPTEN_KEEPALIVE const char* qv_chart() {
    static std::string chart;
    if (!web) return "";
    ChartOptions options;
    options.mark_home = true;
    options.home = web->game.dock.current_system;
    options.range = web->game.ship.fuel;
    chart = star_chart_svg(*web->game.galaxy, static_cast<std::uint16_t>(web->game.galaxy_number),
                           options);
    return chart.c_str();
}

// What Tab offers for the line typed so far: the candidates, one a line.
EMSCRIPTEN_KEEPALIVE const char* qv_complete(const char* line) {
    static std::string words;
    words.clear();
    if (!web) return "";
    complete_word(*web->game.galaxy, line, std::strlen(line), found);
    for (std::uint16_t i = 0; i < found.count; ++i) {
        words += found.words[i];
        words += '\n';
    }
    return words.c_str();
}

// 1 when a completed word ends its line (a system name): nothing may follow it.
EMSCRIPTEN_KEEPALIVE int qv_completion_ends_line() {
    return found.ends_the_line ? 1 : 0;
}

}  // extern "C"
