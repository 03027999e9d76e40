// Completion of the word being typed, by what the words before it ask for.
#include "shell/completion.h"

#include <cstring>

#include "galaxy/distance.h"
#include "market/commodities.h"
#include "shell/commands.h"

namespace {

// Adds `text` in small letters, up to its first space, when `prefix` (of `size`
// characters) begins it; an empty prefix begins everything.
void offer(Completions& found, const char* text, const char* prefix, std::size_t size) {
    char word[WORD_LEN];
    std::size_t n = 0;
    for (; n < WORD_LEN - 1 && text[n] != '\0' && text[n] != ' '; ++n)
        word[n] = lower_char(text[n]);
    word[n] = '\0';
    if (size > n) return;
    for (std::size_t i = 0; i < size; ++i) {
        if (upper_char(prefix[i]) != upper_char(word[i])) return;
    }
    std::memcpy(found.words[found.count++], word, WORD_LEN);
}

// Of the commands that name a system, only jump spends the tank: sneak flies on lent fuel,
// and info goes nowhere.
bool spends_fuel(const CommandEntry& entry) {
    return std::strcmp(entry.word, "jump") == 0;
}

}  // namespace

void complete_word(const Galaxy& galaxy, const Ship& ship, const Dock& dock, const char* line,
                   std::size_t length, Completions& found) {
    found.count = 0;
    found.ends_the_line = false;
    // The word being typed begins after the last space; the words before it are counted.
    std::size_t start = length;
    while (start > 0 && line[start - 1] != ' ')
        --start;
    const char* prefix = line + start;
    const std::size_t size = length - start;
    if (size >= WORD_LEN) return;

    if (start == 0 || std::strspn(line, " ") >= start) {
        for (const CommandEntry& entry : command_table)
            offer(found, entry.word, prefix, size);
        return;
    }
    // The command word is the one the dispatcher would read; after it, nothing but spaces
    // may stand before the word being typed.
    const ParsedLine parsed = parse_line(line);
    for (const char* p = parsed.rest; p < prefix; ++p) {
        if (*p != ' ') return;
    }
    const std::uint16_t row = parsed.row;
    if (row == 0) return;
    switch (command_table[row - 1].argument) {
        case Argument::GoodAndAmount:
            for (const Commodity& goods : goods_table)
                offer(found, goods.name, prefix, size);
            break;
        case Argument::SystemName: {
            found.ends_the_line = true;
            if (spends_fuel(command_table[row - 1])) {
                // The game's own jump test, a distance up to the fuel in the tank; not the
                // system the ship is at, where a jump is a bad jump.
                const StarSystem& here = galaxy.systems[dock.current_system];
                for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
                    const StarSystem& sys = galaxy.systems[i];
                    if (i != dock.current_system && system_distance(here, sys) <= ship.fuel)
                        offer(found, sys.name, prefix, size);
                }
                if (found.count > 0) break;
            }
            for (const StarSystem& sys : galaxy.systems)
                offer(found, sys.name, prefix, size);
            break;
        }
        case Argument::None:
        case Argument::Number:
            break;
    }
}
