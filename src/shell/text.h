// Small text operations of the command language: words, prefixes, letter case.
#pragma once

#include <cstdint>

#include "shell/constants.h"

// Takes the first space-separated word off `line`, in place, into `word`. Only the space
// counts as a separator, and exactly one character after the word is passed over.
// The word must fit in WORD_LEN characters, which the input line's own limit ensures.
void split_word(char* line, char (&word)[WORD_LEN]);

// True when `word` is not empty and `text` begins with it; a..z and A..Z match either case.
bool is_prefix(const char* word, const char* text);

// Number, from 1, of the first row that `word` is a prefix of; 0 for none.
std::uint16_t match_word(const char* word, const char (*rows)[WORD_LEN], std::uint16_t count);

// The same over a table of records whose `field` holds the row's word.
template <typename Row>
std::uint16_t match_word(const char* word, const Row* rows, std::uint16_t count,
                         const char (Row::*field)[WORD_LEN]) {
    for (std::uint16_t i = 0; i < count; ++i) {
        if (is_prefix(word, rows[i].*field)) return static_cast<std::uint16_t>(i + 1);
    }
    return 0;
}

// ASCII-only case changes: no locale is consulted.
char upper_char(char c);
char lower_char(char c);

// Removes every `c` from `text` in place, keeping the order of the rest.
void strip_char(char* text, char c);
