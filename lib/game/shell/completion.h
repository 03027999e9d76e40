// What Tab offers at a terminal for the word being typed: command words, trade goods after
// buy and sell, the current galaxy's system names after jump, sneak and info (after jump, those
// the fuel reaches first).
#pragma once

#include <cstddef>
#include <cstdint>

#include "galaxy/galaxy.h"
#include "io/words.h"
#include "market/dock.h"
#include "ship/ship.h"

// The candidates in table order, each as a player would type it: in small letters, a trade
// good by its first word ("alien" for Alien Items).
struct Completions {
    char words[SYSTEM_COUNT][WORD_LEN];
    std::uint16_t count = 0;
    // A system name is the whole rest of its line, so nothing may follow it, not even a
    // space; a command word or a trade good is followed by the next word.
    bool ends_the_line = false;
};

// Fills `found` for the word that ends the first `length` characters of `line` (the text
// before the cursor); words are separated by spaces, as the dispatcher reads them. System
// names are those of `galaxy`. After jump, only the systems that the ship's fuel reaches from
// the dock's system (not that system itself), when any of them begins so (a jump beyond
// fails); otherwise, and after sneak and info, the whole galaxy.
void complete_word(const Galaxy& galaxy, const Ship& ship, const Dock& dock, const char* line,
                   std::size_t length, Completions& found);
