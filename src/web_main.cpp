// The browser edition's entry: the game's library behind a few calls from the page's script.
// Every call returns the game's output from the last call on, up to and including the next
// prompt, as the native game writes it.
#include <emscripten/emscripten.h>

#include <cstring>
#include <memory>
#include <string>

#include "atlas/atlas.h"
#include "atlas/star_chart.h"
#include "core/game_state.h"
#include "io/output.h"
#include "io/string_sink.h"
#include "shell/completion.h"
#include "shell/prompt_loop.h"

namespace {

// The one game of the page; the page's script holds no pointer of its own.
struct WebGame {
    GameState state{};
    StringSink sink;
    Output out{sink};
    std::string reply;
};
std::unique_ptr<WebGame> game;
Completions found;  // the last completion's candidates

const char* taken() {
    game->out.flush();
    game->reply = std::move(game->sink.text);
    game->sink.text.clear();
    return game->reply.c_str();
}

}  // namespace

extern "C" {

// A new game: the welcome, the help and the first prompt.
EMSCRIPTEN_KEEPALIVE const char* qv_begin() {
    game = std::make_unique<WebGame>();
    begin_game(game->state, game->out);
    return taken();
}

// One typed line, by the game's rules: a line over 19 characters is refused whole.
EMSCRIPTEN_KEEPALIVE const char* qv_play(const char* typed) {
    if (!game || game_ended(game->state)) return "";
    char line[WORD_LEN] = "";
    const std::size_t length = std::strlen(typed);
    const LineStatus status = length > WORD_LEN - 1 ? LineStatus::TooLong : LineStatus::Line;
    if (status == LineStatus::Line) std::memcpy(line, typed, length + 1);
    play_line(game->state, game->out, status, line);
    return taken();
}

EMSCRIPTEN_KEEPALIVE int qv_ended() {
    return game && game_ended(game->state) ? 1 : 0;
}

// The star chart of the current galaxy: the current system marked, the circle that the fuel
// in the tank reaches, and the systems in reach joined.
EMSCRIPTEN_KEEPALIVE const char* qv_chart() {
    static std::string chart;
    if (!game) return "";
    const Atlas atlas = build_atlas(game->state.galaxy_number, game->state.current_system);
    ChartOptions options;
    options.mark_home = true;
    options.range = game->state.fuel;
    chart = star_chart_svg(atlas, options);
    return chart.c_str();
}

// What Tab offers for the line typed so far: the candidates, one a line.
EMSCRIPTEN_KEEPALIVE const char* qv_complete(const char* typed) {
    static std::string words;
    words.clear();
    if (!game) return "";
    complete_word(game->state, typed, std::strlen(typed), found);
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
