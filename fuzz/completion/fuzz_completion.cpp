// Fuzz target: the completion of any typed line, as Tab asks for it at a terminal and in the
// browser: any bytes, any length, the cursor anywhere, in any galaxy, at any system with any
// fuel. Every candidate must be a word the game knows that begins with what is being typed,
// and system names come as one whole set: every one the galaxy has that begins so, or every
// one the fuel reaches from here (never here itself).
//
// The first input byte chooses the galaxy; the second, where the cursor stands (the length of
// the text before it, as a share of the rest); the third, the system the ship is docked at;
// the fourth, the fuel in tenths of a light year; the rest is the line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "galaxy/distance.h"
#include "galaxy/galaxy.h"
#include "io/words.h"
#include "market/commodities.h"
#include "shell/commands.h"
#include "shell/completion.h"

namespace {

[[noreturn]] void breach(const char* what, std::string_view line) {
    std::fprintf(stderr, "completion broken: %s (line of %zu bytes)\n", what, line.size());
    std::abort();
}

// The text a candidate may come from: a command word, a trade good's first word or a system
// name, in small letters.
bool known_word(const Galaxy& galaxy, const char* word) {
    auto same = [&](const char* text) {
        std::size_t n = 0;
        for (; text[n] != '\0' && text[n] != ' '; ++n) {
            if (lower_char(text[n]) != word[n]) return false;
        }
        return word[n] == '\0';
    };
    for (const CommandEntry& entry : command_table) {
        if (same(entry.word)) return true;
    }
    for (const Commodity& goods : goods_table) {
        if (same(goods.name)) return true;
    }
    for (const StarSystem& sys : galaxy.systems) {
        if (same(sys.name)) return true;
    }
    return false;
}

// Whether `word` (small letters) begins the name of `sys`.
bool begins(const char* word, std::size_t size, const StarSystem& sys) {
    for (std::size_t k = 0; k < size; ++k) {
        if (sys.name[k] == '\0' || lower_char(sys.name[k]) != lower_char(word[k])) return false;
    }
    return true;
}

// The number of systems that begin with `typed`, of the whole galaxy or of those the fuel
// reaches from `dock`'s system.
std::size_t systems_beginning(const Galaxy& galaxy, std::string_view typed, const Ship* ship,
                              const Dock& dock) {
    std::size_t n = 0;
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
        const StarSystem& sys = galaxy.systems[i];
        if (ship != nullptr &&
            (i == dock.current_system ||
             system_distance(galaxy.systems[dock.current_system], sys) > ship->fuel))
            continue;
        if (begins(typed.data(), typed.size(), sys)) ++n;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const Galaxy& galaxy = generate_galaxy(static_cast<std::uint16_t>(data[0] % GALAXY_COUNT + 1));
    Dock dock{};
    dock.current_system = data[2];
    Ship ship{};
    ship.fuel = data[3];
    // A buffer of its own, so that reading past the cursor or the end is seen.
    const std::string line(reinterpret_cast<const char*>(data) + 4, size - 4);
    const std::size_t cursor = line.size() * data[1] / 255;
    static Completions found;
    complete_word(galaxy, ship, dock, line.data(), cursor, found);

    if (found.count > SYSTEM_COUNT) breach("more candidates than names", line);
    std::size_t start = cursor;
    while (start > 0 && line[start - 1] != ' ')
        --start;
    const std::string_view typed(line.data() + start, cursor - start);
    for (std::uint16_t i = 0; i < found.count; ++i) {
        const char* word = found.words[i];
        const std::size_t length = strnlen(word, WORD_LEN);
        if (length == WORD_LEN) breach("a candidate without its terminator", line);
        if (length < typed.size()) breach("a candidate shorter than the word typed", line);
        for (std::size_t k = 0; k < typed.size(); ++k) {
            if (upper_char(word[k]) != upper_char(typed[k]))
                breach("a candidate that does not begin with the word typed", line);
        }
        if (!known_word(galaxy, word)) breach("a candidate the game does not know", line);
    }
    if (found.ends_the_line && found.count != systems_beginning(galaxy, typed, nullptr, dock) &&
        found.count != systems_beginning(galaxy, typed, &ship, dock))
        breach("system names neither of the whole galaxy nor of the fuel's reach", line);
    return 0;
}
