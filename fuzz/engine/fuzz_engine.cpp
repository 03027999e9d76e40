// Fuzz target: the browser edition's engine, built natively, called as the page may call it:
// lines of any bytes and any length, completions, lookups, the chart, the ship and plans, in
// any order and after the game has ended. Every line's reply must be the bytes the game's
// own line loop gives the same line, and the engine's ship the game's.
//
// The input is a series of calls: a byte that chooses the call, then what it takes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "galaxy/galaxy.h"
#include "io/line_reader.h"
#include "io/output.h"
#include "io/string_sink.h"
#include "shell/game.h"
#include "shell/new_game.h"
#include "shell/prompt_loop.h"

// The engine's calls, as the page sees them: what they return is read as plain memory.
extern "C" {
void qv_begin();
char* qv_line_buffer();
void qv_play(std::size_t length, int ended_by_feed);
const char* qv_output();
std::size_t qv_output_size();
int qv_ended();
const std::int32_t* qv_state();
int qv_chart_changed();
const std::int32_t* qv_chart();
const std::uint16_t* qv_distances(int from);
int qv_destination(int from, std::size_t length);
std::size_t qv_galaxy();
std::size_t qv_complete(std::size_t length);
int qv_completion_ends_line();
std::int32_t* qv_plan_input();
std::size_t qv_plan(int stops, int loop, int sneak);
const char* qv_data();
}

namespace {

[[noreturn]] void breach(const char* what) {
    std::fprintf(stderr, "engine broken: %s\n", what);
    std::abort();
}

#define CHECK(cond, what)          \
    do {                           \
        if (!(cond)) breach(what); \
    } while (0)

// The input, read a piece at a time; zeros once it has run out.
class Reader {
  public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::size_t length() {
        // Mostly short lines, sometimes lengths no page could hold: the engine is handed the
        // first bytes and the length alone.
        const std::uint8_t kind = byte();
        if (kind < 200) return kind % 40;
        if (kind < 250) return std::size_t{byte()} << 8 | byte();
        return std::size_t{10} * 1024 * 1024 + byte();
    }
    // Up to `n` of the next bytes (fewer when the input runs out).
    std::string_view bytes(std::size_t n) {
        const std::size_t k = n < size_ - at_ ? n : size_ - at_;
        const std::string_view piece(reinterpret_cast<const char*>(data_ + at_), k);
        at_ += k;
        return piece;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The same game played by the library's own calls, for the engine's replies to match.
struct Mirror {
    Game game{};
    StringSink sink;
    Output out{sink};
    std::string take() {
        out.flush();
        return std::exchange(sink.text, {});
    }
};

std::string_view reply() {
    return std::string_view(qv_output(), qv_output_size());
}

// Puts a line of `length` bytes into the engine's line buffer: its first bytes, as the page
// does, and the same bytes into `line` for the mirror.
void hand_over(Reader& in, std::size_t length, char (&line)[WORD_LEN]) {
    const std::string_view first = in.bytes(length < WORD_LEN ? length : WORD_LEN);
    std::memset(line, 'x', WORD_LEN);
    std::memcpy(line, first.data(), first.size());
    std::memcpy(qv_line_buffer(), line, WORD_LEN);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Mirror* mirror = nullptr;
    delete mirror;
    mirror = new Mirror;
    qv_begin();
    start_new_game(mirror->game, mirror->out);
    write_prompt(mirror->game, mirror->out);
    CHECK(reply() == mirror->take(), "the start is the game's");

    Reader in(data, size);
    bool planned = false;  // a plan takes milliseconds: one an input at most
    while (in.more()) {
        switch (in.byte() % 8) {
            case 0:
            case 1: {  // a line, mostly ended by Enter
                const std::size_t length = in.length();
                char line[WORD_LEN];
                hand_over(in, length, line);
                const int fed = in.byte() % 4 != 0 ? 1 : 0;
                qv_play(length, fed);
                std::string expected;
                if (!game_ended(mirror->game)) {
                    const LineStatus status = finish_line(line, length, fed != 0);
                    play_line(mirror->game, mirror->out, status, line);
                    expected = mirror->take();
                }
                CHECK(reply() == expected, "a line's reply is the game's");
                CHECK(qv_ended() == (game_ended(mirror->game) ? 1 : 0), "the end is the game's");
                break;
            }
            case 2: {  // Tab
                const std::size_t length = in.length();
                char line[WORD_LEN];
                hand_over(in, length, line);
                const std::size_t n = qv_complete(length);
                CHECK(n == std::strlen(qv_data()), "the candidates' size is what was written");
                CHECK(n == 0 || qv_data()[n - 1] == '\n', "candidates end with a line feed");
                CHECK(qv_completion_ends_line() == 0 || qv_completion_ends_line() == 1, "a flag");
                break;
            }
            case 3: {                                              // where a line would fly
                const int from = static_cast<int>(in.byte()) - 4;  // a few that are no system
                const std::size_t length = in.length();
                char line[WORD_LEN];
                hand_over(in, length, line);
                const int to = qv_destination(from, length);
                CHECK(to >= -1 && to < SYSTEM_COUNT, "a system or none");
                CHECK(!(from < 0 || from >= SYSTEM_COUNT) || to == -1, "none from no system");
                break;
            }
            case 4: {  // the ship panel: the game's own numbers
                const std::int32_t* ship = qv_state();
                const Game& g = mirror->game;
                CHECK(ship[0] == g.galaxy_number && ship[1] == g.dock.current_system &&
                          ship[2] == g.ship.cash && ship[3] == g.ship.fuel &&
                          ship[4] == g.ship.holdspace,
                      "the ship is the game's");
                CHECK(
                    ship[5] == (game_ended(g) ? 1 : 0) && ship[6] == g.generators.native_generator,
                    "the end and the generator are the game's");
                for (std::uint16_t i = 0; i < GOODS_COUNT; ++i)
                    CHECK(ship[8 + i] == g.ship.cargo[i] &&
                              ship[8 + GOODS_COUNT + i] == g.dock.current_market.quantity[i] &&
                              ship[8 + 2 * GOODS_COUNT + i] == g.dock.current_market.price[i],
                          "the hold and the market are the game's");
                break;
            }
            case 5: {  // the chart
                if (qv_chart_changed() != 0) {
                    const std::int32_t* chart = qv_chart();
                    CHECK(chart[1] == mirror->game.dock.current_system, "charted from the ship");
                    CHECK(qv_chart_changed() == 0, "unchanged right after it is drawn");
                }
                // From -4 to 258: the ends of the table and a step past each.
                const int low = in.byte();
                const int from = low + (in.byte() & 7) - 4;
                const std::uint16_t* distances = qv_distances(from);
                CHECK((distances == nullptr) == (from < 0 || from >= SYSTEM_COUNT),
                      "distances from systems only");
                CHECK(distances == nullptr || distances[from] == 0,
                      "no way from a system to itself");
                break;
            }
            case 6: {  // the galaxy as data
                const std::size_t n = qv_galaxy();
                CHECK(n == std::strlen(qv_data()) && n > 2 && qv_data()[0] == '{', "a JSON object");
                break;
            }
            case 7: {  // a plan, from whatever the page says the ship is: mostly a ship the
                       // game cannot have, which is refused at once; now and then the ship
                       // as it is, for one stop (a plan takes a good part of a second here)
                std::int32_t* from = qv_plan_input();
                std::memcpy(from, qv_state(), (8 + 3 * 17) * sizeof(std::int32_t));
                const std::uint8_t choice = in.byte();
                if (choice != 0xA5 || planned) {
                    from[choice % 5] = static_cast<std::int32_t>(in.byte()) * 1000 - 100000;
                    from[3] = -1;  // never a tank the game can have
                }
                planned = planned || choice == 0xA5;
                const std::size_t n = qv_plan(1 + in.byte() % 2, in.byte() % 2, in.byte() % 2);
                CHECK(n == std::strlen(qv_data()) && qv_data()[0] == '{', "a plan as JSON");
                break;
            }
        }
    }
    return 0;
}
