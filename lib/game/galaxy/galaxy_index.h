// What the chart and the lookup read of the galaxy table, laid out for them: positions in
// rows of their own, and the systems by the first letter of their names.
#pragma once

#include <cstdint>

#include "galaxy/star_system.h"
#include "io/words.h"

struct GalaxyIndex {
    // The positions, in table order. A loop over these rows is several times faster than
    // one over the systems' records, which is what the local chart needs (see its comment).
    std::uint8_t x[SYSTEM_COUNT];  // positions are bytes: the high bytes of seed words
    std::uint8_t y[SYSTEM_COUNT];
    // The systems by the first letter of their names, either case, each letter's in table
    // order: letter L's are by_letter[letter_start[L]] up to by_letter[letter_start[L + 1]].
    // The last bucket holds the names that begin with anything but a letter.
    static constexpr int BUCKETS = 27;
    std::uint8_t by_letter[SYSTEM_COUNT];
    // The first two characters of each name in capitals, the first in the low byte: they
    // decide most lookups, since players type two or three letters.
    std::uint16_t name_start[SYSTEM_COUNT];
    std::uint16_t letter_start[BUCKETS + 1];
};

// The first two characters of `text` in capitals, as name_start holds them; a one-letter
// text has 0 for its second.
constexpr std::uint16_t two_capitals(const char* text) {
    const auto first = static_cast<std::uint8_t>(upper_char(text[0]));
    const auto second =
        text[0] == '\0' ? std::uint8_t{0} : static_cast<std::uint8_t>(upper_char(text[1]));
    return static_cast<std::uint16_t>(first | second << 8);
}

// The bucket of a name or a word that begins with `c`: a name can match a word only when
// both are in the same bucket.
constexpr int letter_bucket(char c) {
    return c >= 'a' && c <= 'z'   ? c - 'a'
           : c >= 'A' && c <= 'Z' ? c - 'A'
                                  : GalaxyIndex::BUCKETS - 1;
}
