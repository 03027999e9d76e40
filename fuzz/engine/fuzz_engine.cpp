// Fuzz target: the browser edition's engine, built natively, called as the page may call it:
// lines of any bytes and any length, completions, lookups, routes, the chart, the ship and
// plans, in any order and after the game has ended. Each answer is held to the same game
// played by the library's own calls: every line's reply to the bytes of the game's own line
// loop, the ship to the game's, a lookup to the game's lookup of the line as the line rule
// makes it, a route to what its lines do when the game plays them, and a plan's start to the
// limits of what a game can hold.
//
// The input is a series of calls: a byte that chooses the call, then what it takes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine_calls.h"
#include "galaxy/distance.h"
#include "galaxy/galaxy.h"
#include "io/line_reader.h"
#include "io/output.h"
#include "io/string_sink.h"
#include "market/commodities.h"
#include "market/market_generation.h"
#include "navigation/travel.h"
#include "planner/plan/lines.h"
#include "planner/run/run.h"
#include "planner/travel/travel_map.h"
#include "shell/commands.h"
#include "shell/game.h"
#include "shell/new_game.h"
#include "shell/prompt_loop.h"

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
    std::int32_t word() {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = w << 8 | byte();
        return static_cast<std::int32_t>(w);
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

// The same game played by the library's own calls, for the engine's answers to match.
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
    const LineState& s = *qv_state();
    return std::string_view(s.reply, s.reply_size);
}

// Puts a line of `length` bytes into the engine's line buffer: its first bytes, as the page
// does, and the same bytes into `line` for the mirror.
void hand_over(Reader& in, std::size_t length, char (&line)[WORD_LEN]) {
    const std::string_view first = in.bytes(length < WORD_LEN ? length : WORD_LEN);
    std::memset(line, 'x', WORD_LEN);
    std::memcpy(line, first.data(), first.size());
    std::memcpy(qv_line_buffer(), line, WORD_LEN);
}

// The system that the game's lookup finds for a line of `length` bytes typed at `from`, as the
// line rule makes the line: for the commands that take a system name; -1 for any other.
int lookup(const Galaxy& galaxy, std::uint16_t from, const char (&typed)[WORD_LEN],
           std::size_t length) {
    char line[WORD_LEN];
    std::memcpy(line, typed, WORD_LEN);
    if (finish_line(line, length, true) != LineStatus::Line) return -1;
    char word[WORD_LEN];
    const char* rest = split_word(line, word);
    const std::uint16_t row = match_word(word, command_table, COMMAND_COUNT);
    if (row == 0 || command_table[row - 1].argument != Argument::SystemName) return -1;
    return find_system(galaxy, from, rest);
}

// The sneak map of a galaxy, made once: whether any way of sneaks reaches a system.
const TravelMap& sneak_map(std::int16_t galaxy_number) {
    static std::unique_ptr<TravelMap> maps[GALAXY_COUNT];
    std::unique_ptr<TravelMap>& map = maps[galaxy_number - 1];
    if (!map) map = std::make_unique<TravelMap>(generate_galaxy(galaxy_number), true);
    return *map;
}

// How the game reaches `to` from `from` with `fuel`: one line where the whole name finds it
// by the game's lookup within a sneak's range, steps where sneaks reach it, else nowhere.
Reach game_reach(const Galaxy& galaxy, std::int16_t galaxy_number, std::uint16_t from,
                 std::uint16_t to, std::uint16_t fuel) {
    if (from == to) return Reach::Here;
    const std::uint16_t d = system_distance(galaxy.systems[from], galaxy.systems[to]);
    if (d <= SNEAK_FUEL && find_system(galaxy, from, galaxy.systems[to].name) == to)
        return d <= fuel ? Reach::Jump : Reach::Sneak;
    if (!sneak_map(galaxy_number).reaches(from, to)) return Reach::Nowhere;
    return d > SNEAK_FUEL ? Reach::BeyondSneak : Reach::Hidden;
}

// The route from `from` to `to` held to the game: its kind is the game's, and each line,
// played in the game with the ship at the step's start, lands where the step says: a jump
// where the fuel left reaches, a sneak otherwise, each the command's shortest word and the
// system's whole name.
void check_route(const Game& game, int from, int to) {
    const Route& r = *qv_route(from, to);
    CHECK(r.from == from && r.to == to, "the route says where it is from and to");
    if (from < 0 || from >= SYSTEM_COUNT || to < 0 || to >= SYSTEM_COUNT) {
        CHECK(r.count == 0 && r.reach == Reach::Nowhere, "no route but between systems");
        return;
    }
    const Galaxy& galaxy = *game.galaxy;
    const auto a = static_cast<std::uint16_t>(from);
    const auto b = static_cast<std::uint16_t>(to);
    CHECK(r.reach == game_reach(galaxy, game.galaxy_number, a, b, game.ship.fuel),
          "reached as the game reaches it");
    const bool one_line =
        r.reach == Reach::Here || r.reach == Reach::Jump || r.reach == Reach::Sneak;
    CHECK(!one_line || r.count == 1, "one line where one line gets there");
    CHECK(one_line || r.reach == Reach::Nowhere || r.count >= 2, "steps where it takes steps");
    CHECK(r.reach != Reach::Nowhere || r.count == 0, "no steps where none reach it");
    CHECK((r.reach == Reach::Hidden) ==
              (r.named != -1 && r.named == find_system(galaxy, a, galaxy.systems[b].name)),
          "the system the name finds instead");
    CHECK(r.count >= 0 && r.count <= ROUTE_MOST, "a count of steps");
    Game played = game;
    played.dock.current_system = a;
    StringSink sink;
    Output out(sink);
    for (std::int32_t k = 0; k < r.count; ++k) {
        const RouteStep& step = r.steps[k];
        const std::uint16_t at = played.dock.current_system;
        char line[WORD_LEN];
        std::memcpy(line, step.line, WORD_LEN);
        const std::size_t length = strnlen(line, WORD_LEN);
        CHECK(length < WORD_LEN, "a step's line is a line");
        CHECK(lookup(galaxy, at, line, length) == step.to, "a step's line finds its system");
        Command command = r.reach == Reach::Here ? Command::Info : Command::Jump;
        if (r.reach != Reach::Here &&
            system_distance(galaxy.systems[at], galaxy.systems[step.to]) > played.ship.fuel)
            command = Command::Sneak;
        CHECK(std::string_view(line) == system_line(command, galaxy, step.to),
              "the planner's line: a jump where the fuel left reaches, a sneak otherwise");
        if (r.reach == Reach::Here) continue;
        play_line(played, out, LineStatus::Line, line);
        out.flush();
        CHECK(played.dock.current_system == step.to, "the game flies the step");
    }
    CHECK(r.count == 0 || played.dock.current_system == b, "the steps end at the system");
}

// The plan input, and whether a game can hold it.
bool holdable(const PlanInput& p) {
    bool ok = p.galaxy_number >= 1 && p.galaxy_number <= GALAXY_COUNT && p.system >= 0 &&
              p.system < SYSTEM_COUNT && p.fuel >= 0 && p.fuel <= TANK_SIZE && p.holdspace >= 0 &&
              p.holdspace <= UINT16_MAX &&
              (p.generators.native_generator == 0 || p.generators.native_generator == 1) &&
              p.generators.native.in_range();
    std::int64_t tonnes = p.holdspace;
    for (std::uint16_t i = 0; i < GOODS_COUNT; ++i) {
        for (const std::int32_t v : {p.cargo[i], p.stock[i], p.price[i]})
            ok = ok && v >= 0 && v <= UINT16_MAX;
        if (goods_table[i].unit == TONNES) tonnes += p.cargo[i];
    }
    if (!ok || tonnes > UINT16_MAX) return false;
    // A market's prices are those of one of its fluctuations: trading moves only its stock.
    const StarSystem& system =
        generate_galaxy(static_cast<std::uint16_t>(p.galaxy_number)).systems[p.system];
    for (int f = 0; f < 256; ++f) {
        const Market m = generate_market(static_cast<std::uint8_t>(f), system);
        bool same = true;
        for (std::uint16_t i = 0; i < GOODS_COUNT; ++i)
            same = same && m.price[i] == p.price[i];
        if (same) return true;
    }
    return false;
}

// Values at and past the ends of every field's range.
constexpr std::int32_t EDGES[] = {
    -2147483647 - 1, -1, 0, 1, 7, 8, 9, 69, 70, 71, 255, 256, 65535, 65536, 2147483647};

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
                const std::size_t n = qv_play(length, fed);
                std::string expected;
                if (!game_ended(mirror->game)) {
                    const LineStatus status = finish_line(line, length, fed != 0);
                    play_line(mirror->game, mirror->out, status, line);
                    expected = mirror->take();
                }
                CHECK(reply() == expected && n == expected.size(), "a line's reply is the game's");
                CHECK(qv_state()->ended == (game_ended(mirror->game) ? 1 : 0),
                      "the end is the game's");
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
                const bool system = from >= 0 && from < SYSTEM_COUNT;
                CHECK(to == (system ? lookup(*mirror->game.galaxy, static_cast<std::uint16_t>(from),
                                             line, length)
                                    : -1),
                      "a line flies where the game's lookup takes it");
                break;
            }
            case 4: {  // the ship panel: the game's own numbers
                const LineState& s = *qv_state();
                const Game& g = mirror->game;
                CHECK(s.galaxy_number == g.galaxy_number && s.system == g.dock.current_system &&
                          s.cash == g.ship.cash && s.fuel == g.ship.fuel &&
                          s.holdspace == g.ship.holdspace,
                      "the ship is the game's");
                CHECK(s.ended == (game_ended(g) ? 1 : 0) &&
                          s.native_generator == g.generators.native_generator,
                      "the end and the generator are the game's");
                for (std::uint16_t i = 0; i < GOODS_COUNT; ++i)
                    CHECK(s.cargo[i] == g.ship.cargo[i] &&
                              s.stock[i] == g.dock.current_market.quantity[i] &&
                              s.price[i] == g.dock.current_market.price[i],
                          "the hold and the market are the game's");
                break;
            }
            case 5: {  // the chart, and the way to a system
                const Game& g = mirror->game;
                const LineState& s = *qv_state();
                if (s.chart_changed != 0) {
                    const std::int32_t draws = s.chart_draws;
                    const ChartView& chart = *qv_chart();
                    CHECK(chart.home == g.dock.current_system && chart.range == g.ship.fuel &&
                              chart.galaxy_number == g.galaxy_number,
                          "charted from the ship");
                    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
                        CHECK(chart.distance[i] ==
                                  system_distance(g.galaxy->systems[g.dock.current_system],
                                                  g.galaxy->systems[i]),
                              "the chart's distances are the game's");
                        CHECK(chart.reach[i] == game_reach(*g.galaxy, g.galaxy_number,
                                                           g.dock.current_system, i, g.ship.fuel),
                              "the chart's reach is the game's");
                    }
                    CHECK(s.chart_changed == 0 && s.chart_draws == draws + 1,
                          "unchanged right after it is drawn, and counted");
                }
                // From -4 to 258: the ends of the table and a step past each; mostly from the
                // ship's system, as the page asks.
                const std::uint8_t low = in.byte();
                const int from = low % 2 == 0 ? g.dock.current_system : low + (in.byte() & 7) - 4;
                const int to = in.byte() + (in.byte() & 7) - 4;
                check_route(g, from, to);
                break;
            }
            case 6: {  // the galaxy and the layouts as data
                const std::size_t n = qv_galaxy();
                CHECK(n == std::strlen(qv_data()) && n > 2 && qv_data()[0] == '{', "a JSON object");
                const std::string_view layout = qv_layout();
                CHECK(layout.size() > 2 && layout.front() == '{' && layout.back() == '}',
                      "a JSON object");
                break;
            }
            case 7: {  // a plan, from the game as it stands or with one field changed
                std::memcpy(qv_plan_input(), qv_plan_start(), sizeof(PlanInput));
                PlanInput& p = *qv_plan_input();
                const std::uint8_t field = in.byte();
                const std::uint8_t pick = in.byte();
                const std::int32_t value = pick < 240 ? EDGES[pick % std::size(EDGES)] : in.word();
                const std::uint16_t good = pick % GOODS_COUNT;
                switch (field % 10) {
                    case 0:
                        p.galaxy_number = value;
                        break;
                    case 1:
                        p.system = value;
                        break;
                    case 2:
                        p.fuel = value;
                        break;
                    case 3:
                        p.holdspace = value;
                        break;
                    case 4:
                        p.cargo[good] = value;
                        break;
                    case 5:
                        p.stock[good] = value;
                        break;
                    case 6:
                        p.price[good] = value;
                        break;
                    case 7:
                        p.generators.native_generator = static_cast<std::int16_t>(value);
                        break;
                    case 8: {  // the native generator's every byte, as a page might hand them
                        const std::string_view bytes = in.bytes(sizeof p.generators.native);
                        std::memcpy(static_cast<void*>(&p.generators.native), bytes.data(),
                                    bytes.size());
                        break;
                    }
                    default:
                        p.cash = value;
                        break;
                }
                const int stops = in.byte() % 10;
                const int loop = in.byte() % 2;
                const bool refused = !holdable(p) || stops < (loop ? 2 : 1) || stops > MOST_STOPS;
                // A plan takes a good part of a second here: only one an input is made, of
                // one stop, forecast or exact.
                if (!refused && (planned || stops != 1)) break;
                planned = planned || !refused;
                const int sneak = in.byte() % 2;
                const std::size_t n = in.byte() % 2 == 0 ? qv_plan(stops, loop, sneak)
                                                         : qv_exact_plan(stops, loop, sneak, 2);
                const std::string_view json(qv_data(), n);
                CHECK(n == std::strlen(qv_data()) && json.front() == '{' && json.back() == '}',
                      "a plan as JSON");
                const bool said_refused = json.find(R"("refused": true)") != std::string_view::npos;
                CHECK(said_refused == refused &&
                          (!refused || json.find(R"("reason": ")") != std::string_view::npos),
                      "refused, with the reason, where no game can be, planned wherever one can");
                break;
            }
        }
    }
    return 0;
}
