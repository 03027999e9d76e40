// Fuzz target: arbitrary bytes as a whole input stream, line after line through the real line
// reader and dispatcher of a fresh game, with the game's invariants checked after every command.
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
#include "ship/ship.h"
#include "support/memory_sink.h"
#include "support/string_source.h"

namespace {

// Aborting is what makes the fuzzer record the input as a crash; the message names the broken rule
// and the line that was played just before.
[[noreturn]] void breach(const char* what, const char* line) {
    std::fprintf(stderr, "invariant broken: %s (after '%s')\n", what, line);
    std::abort();
}

// Expects a variable called `typed` in the scope where it is used. The do-while makes it a single
// statement, so it can follow an unbraced `if`.
#define CHECK(cond, what)                 \
    do {                                  \
        if (!(cond)) breach(what, typed); \
    } while (0)

// Goods that take no hold room are left out, so trading them must leave the free room as it was.
std::uint32_t full_tonnage(const Ship& s) {
    std::uint32_t t = 0;
    for (std::uint16_t i = 0; i < GOODS_COUNT; ++i) {
        if (takes_hold_room(i)) t += s.cargo[i];
    }
    return t;
}

// Which command a line runs, by the dispatcher's own table; "" for none.
const char* command_of(const char* line) {
    // The split works on a copy, so the caller's line still reaches parse_command as it was read.
    char copy[WORD_LEN];
    std::memcpy(copy, line, WORD_LEN);
    char word[WORD_LEN];
    split_word(copy, word);
    // Rows count from 1, with 0 for no match, hence the `row - 1` below.
    const std::uint16_t row = match_word(word, command_table, COMMAND_COUNT);
    return row == 0 ? "" : command_table[row - 1].word;
}

void check_command(const Game& before_game, const Game& after_game, const char* command,
                   bool result, const char* typed) {
    const Ship& before = before_game.ship;
    const Ship& after = after_game.ship;
    const Market& market_before = before_game.dock.current_market;
    const Market& market_after = after_game.dock.current_market;
    auto named = [&](const char* w) { return std::strcmp(command, w) == 0; };

    CHECK(after.fuel <= TANK_SIZE, "fuel within the tank");
    CHECK(after_game.dock.current_system < SYSTEM_COUNT, "current system is a system");
    CHECK(after_game.galaxy_number >= 1 && after_game.galaxy_number <= 8, "galaxy number 1..8");
    // Compares addresses, not contents: the game must point at the very object generate_galaxy
    // returns for that number.
    CHECK(
        after_game.galaxy == &generate_galaxy(static_cast<std::uint16_t>(after_game.galaxy_number)),
        "the galaxy is the one numbered");

    // The hold: free room plus tonnage aboard stays the size last set.
    if (!named("hold")) {
        // Buying 3 tonnes with 20 free and none aboard gives 17 + 3, still 20.
        CHECK(before.holdspace + full_tonnage(before) == after.holdspace + full_tonnage(after),
              "hold size kept between hold commands");
    }

    // Goods: cargo plus stock changes only by an arrival, and no counter wraps.
    const bool arrived = (named("jump") || named("sneak")) && result;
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
            // Buying 3 units at 40 adds 120, so cash must change by -120; a sale makes `moved`
            // negative and cash must rise. A refused trade gives 0 on both sides.
            value += moved * market_before.price[i];
        }
        CHECK(delta == -value, "trade moves cash by units times price");
    } else if (named("fuel")) {
        CHECK(after.fuel >= before.fuel, "fuel only added");
        // The check above comes first, so this subtraction never runs below zero.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Game state;
    static Game before;
    // The statics outlive a call, so the game is reset to keep each input's result independent of
    // earlier ones.
    state = Game{};
    MemorySink sink;
    sink.keep = false;
    Output out(sink);
    start_new_game(state, out);

    StringSource source(std::string_view(reinterpret_cast<const char*>(data), size), 977);
    LineReader reader(source, out);
    char line[WORD_LEN];
    for (;;) {
        const LineStatus status = reader.next_line("", line);
        if (status == LineStatus::End) break;
        // An overlong line is dropped without running a command, and reading goes on with the
        // next.
        if (status == LineStatus::TooLong) continue;
        char typed[WORD_LEN];
        std::memcpy(typed, line, WORD_LEN);
        const char* command = command_of(line);
        // The snapshot has to be taken right before the command runs, as every comparison in
        // check_command is made against it.
        before = state;
        const bool result = parse_command(state, out, line);
        check_command(before, state, command, result, typed);
        if (!out.flush()) breach("output lost", typed);
        // Tested after the checks, so the command that quits is checked as well.
        if (state.quit_requested) break;
    }
    return 0;
}
