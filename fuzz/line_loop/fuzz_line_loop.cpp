// Fuzz target: arbitrary bytes as the whole of a game's input, read by the real line reader
// in pieces of every size and played by the game's own line loop, with the game's
// invariants checked after every command and its output checked as it is written.
//
// The first input byte chooses the size of the reader's pieces (1 to 256 bytes, as a pipe
// or a terminal may hand them over); the rest is the input. A first byte of 0xFF instead
// makes the two bytes after it say where the output stops taking bytes (their count / 64, 0
// for never) and where reading the input fails (in 16s of bytes, 0 for never), as a full
// disk or a failing device would.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "galaxy/galaxy.h"
#include "io/line_reader.h"
#include "io/output.h"
#include "io/words.h"
#include "market/commodities.h"
#include "shell/commands.h"
#include "shell/game.h"
#include "shell/new_game.h"
#include "shell/prompt_loop.h"
#include "ship/ship.h"
#include "trade/trading.h"

namespace {

[[noreturn]] void breach(const char* what, const char* line) {
    std::fprintf(stderr, "invariant broken: %s (after '%s')\n", what, line);
    std::abort();
}

#define CHECK(cond, what)                 \
    do {                                  \
        if (!(cond)) breach(what, typed); \
    } while (0)

std::uint32_t full_tonnage(const Ship& s) {
    std::uint32_t t = 0;
    for (std::uint16_t i = 0; i < GOODS_COUNT; ++i) {
        if (takes_hold_room(i)) t += s.cargo[i];
    }
    return t;
}

// Which command a line runs, by the dispatcher's own table; "" for none.
const char* command_of(const char* line) {
    char copy[WORD_LEN];
    std::memcpy(copy, line, WORD_LEN);
    char word[WORD_LEN];
    split_word(copy, word);
    const std::uint16_t row = match_word(word, command_table, COMMAND_COUNT);
    return row == 0 ? "" : command_table[row - 1].word;
}

// What one command may and may not have changed.
void check_command(const Game& before_game, const Game& after_game, const char* command,
                   const char* typed) {
    auto named = [&](const char* w) { return std::strcmp(command, w) == 0; };
    const Ship& before = before_game.ship;
    const Ship& after = after_game.ship;
    const Market& market_before = before_game.dock.current_market;
    const Market& market_after = after_game.dock.current_market;

    CHECK(after.fuel <= TANK_SIZE, "fuel within the tank");
    CHECK(after_game.dock.current_system < SYSTEM_COUNT, "current system is a system");
    CHECK(after_game.galaxy_number >= 1 && after_game.galaxy_number <= 8, "galaxy number 1..8");
    CHECK(
        after_game.galaxy == &generate_galaxy(static_cast<std::uint16_t>(after_game.galaxy_number)),
        "the galaxy is the one numbered");

    // The hold: free room plus tonnage aboard stays the size last set.
    if (!named("hold")) {
        CHECK(before.holdspace + full_tonnage(before) == after.holdspace + full_tonnage(after),
              "hold size kept between hold commands");
    }

    // Goods: cargo plus stock changes only by an arrival, and no counter wraps. An arrival
    // is a jump or a sneak that moved the ship.
    const bool arrived = (named("jump") || named("sneak")) &&
                         after_game.dock.current_system != before_game.dock.current_system;
    if (!arrived) {
        for (int i = 0; i < GOODS_COUNT; ++i) {
            const std::uint32_t was = before.cargo[i] + market_before.quantity[i];
            const std::uint32_t is_now = after.cargo[i] + market_after.quantity[i];
            CHECK(was == is_now, "cargo plus stock kept outside arrivals");
            CHECK(market_after.price[i] == market_before.price[i], "prices kept");
        }
    } else {
        CHECK(std::memcmp(before.cargo, after.cargo, sizeof after.cargo) == 0,
              "arrival keeps cargo");
    }

    // Cash: only cash, buy, sell and fuel move it, by exactly what was traded.
    const std::int64_t delta = static_cast<std::int64_t>(after.cash) - before.cash;
    if (named("buy") || named("sell")) {
        std::int64_t value = 0;
        for (int i = 0; i < GOODS_COUNT; ++i) {
            const std::int64_t moved = static_cast<std::int64_t>(after.cargo[i]) - before.cargo[i];
            value += moved * market_before.price[i];
        }
        CHECK(delta == -value, "trade moves cash by units times price");
    } else if (named("fuel")) {
        CHECK(after.fuel >= before.fuel, "fuel only added");
        CHECK(delta == -static_cast<std::int64_t>(after.fuel - before.fuel) * FUEL_PRICE,
              "fuel costs its price");
    } else if (!named("cash")) {
        CHECK(delta == 0, "cash unchanged");
    }
    if (named("sneak")) CHECK(after.fuel == before.fuel, "sneak leaves the tank");
    if (!named("galhyp")) {
        CHECK(after_game.galaxy_number == before_game.galaxy_number, "galaxy kept");
    }
}

// The reader's lines, handed to the loop as they are: each line is remembered with the game
// as it stood, and checked against the game when the loop asks for the next one, when the
// command has been carried out.
class CheckedLines final : public LineSource {
  public:
    CheckedLines(LineReader& reader, Game& game) : reader_(reader), game_(game) {}

    LineStatus next_line(std::string_view prompt, char (&line)[WORD_LEN]) override {
        check_last();
        const LineStatus status = reader_.next_line(prompt, line);
        pending_ = status == LineStatus::Line;
        if (pending_) {
            std::memcpy(last_, line, WORD_LEN);
            command_ = command_of(line);
            before_ = game_;
        }
        return status;
    }
    int error() const override { return reader_.error(); }

    void check_last() {
        if (pending_) check_command(before_, game_, command_, last_);
        pending_ = false;
    }

  private:
    LineReader& reader_;
    Game& game_;
    Game before_{};
    char last_[WORD_LEN] = "";
    const char* command_ = "";
    bool pending_ = false;
};

// Keeps only the end of the output: it ends with the last prompt, unless the game quit.
class TailSink final : public Sink {
  public:
    explicit TailSink(std::size_t fail_after) : fail_after_(fail_after) {}
    bool write(const char* data, std::size_t size) override {
        if (fail_after_ != 0 && total_ + size > fail_after_) {
            failed = true;
            return false;
        }
        if (size >= sizeof tail_) {
            std::memcpy(tail_, data + size - sizeof tail_, sizeof tail_);
        } else {
            std::memmove(tail_, tail_ + size, sizeof tail_ - size);
            std::memcpy(tail_ + sizeof tail_ - size, data, size);
        }
        total_ += size;
        return true;
    }
    bool ends_with(std::string_view text) const {
        return text.size() <= sizeof tail_ &&
               std::string_view(tail_ + sizeof tail_ - text.size(), text.size()) == text;
    }
    std::size_t total() const { return total_; }

  private:
  public:
    bool failed = false;

  private:
    std::size_t fail_after_;  // 0: never
    char tail_[32] = {};
    std::size_t total_ = 0;
};

// The input, whose reads fail once `fail_after` bytes have been handed out (0: never).
class BreakingSource final : public Source {
  public:
    BreakingSource(std::string_view bytes, std::size_t chunk, std::size_t fail_after)
        : bytes_(bytes), chunk_(chunk), fail_after_(fail_after) {}
    long read(char* buffer, std::size_t size) override {
        if (fail_after_ != 0 && given_ >= fail_after_) {
            failed = true;
            errno = EIO;
            return -1;
        }
        std::size_t n = bytes_.size() < size ? bytes_.size() : size;
        if (n > chunk_) n = chunk_;
        std::memcpy(buffer, bytes_.data(), n);
        bytes_.remove_prefix(n);
        given_ += n;
        return static_cast<long>(n);
    }
    bool failed = false;

  private:
    std::string_view bytes_;
    std::size_t chunk_;
    std::size_t fail_after_;
    std::size_t given_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Game game;
    game = Game{};
    const bool breaking = size >= 3 && data[0] == 0xFF;
    const std::size_t skip = breaking ? 3 : size > 0 ? 1 : 0;
    const std::size_t piece = breaking ? 7 : size > 0 ? std::size_t{data[0]} + 1 : 1;
    TailSink sink(breaking ? std::size_t{data[1]} * 64 : 0);
    Output out(sink);
    start_new_game(game, out);

    const std::string_view input(reinterpret_cast<const char*>(data) + skip, size - skip);
    BreakingSource source(input, piece, breaking ? std::size_t{data[2]} * 16 : 0);
    LineReader reader(source, out);
    CheckedLines lines(reader, game);
    const RunEnd end = run_game(game, lines, out);
    lines.check_last();
    const char* typed = "(the end)";
    // A refused write ends the game first, and is what it reports; then a failed read.
    CHECK(end == (sink.failed     ? RunEnd::WriteFailed
                  : source.failed ? RunEnd::ReadFailed
                                  : RunEnd::Played),
          "the run ends as its source and sink did");
    if (sink.failed || source.failed) {
        CHECK(!source.failed || sink.failed || reader.error() == EIO, "the read's error kept");
        return 0;
    }
    CHECK(sink.total() > 0, "the start was written");
    if (!game.quit_requested) {
        // The last prompt shows the cash as printf's "%.1f" shows it: the only place where the
        // game prints a negative number.
        char prompt[32];
        std::snprintf(prompt, sizeof prompt, "\n\nCash :%.1f>", game.ship.cash / 10.0);
        CHECK(sink.ends_with(prompt), "the output ends with the prompt of the cash");
    }
    return 0;
}
