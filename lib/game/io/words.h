// Words of a typed line: taking them off, matching them by prefix, changing letter case.
#pragma once

#include <cstddef>
#include <cstdint>

// Characters, terminator included, of the input line and of any word taken off it: a line
// holds 19 characters at most.
inline constexpr std::uint16_t WORD_LEN = 20;

// Copies the first space-separated word of `line` into `word` and returns the rest of the
// line. Only the space counts as a separator, and exactly one character after the word is
// passed over.
const char* split_word(const char* line, char (&word)[WORD_LEN]);
inline char* split_word(char* line, char (&word)[WORD_LEN]) {
    return const_cast<char*>(split_word(static_cast<const char*>(line), word));
}

// ASCII-only case changes: no locale is consulted.
constexpr char upper_char(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
constexpr char lower_char(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// True when `word` is not empty and `text` begins with it; a..z and A..Z match either case.
constexpr bool is_prefix(const char* word, const char* text) {
    if (word[0] == '\0') return false;
    for (std::size_t i = 0; word[i] != '\0'; ++i) {
        if (upper_char(word[i]) != upper_char(text[i])) return false;
    }
    return true;
}

// The text of a row of a table that words are matched against: a text of WORD_LEN
// characters, or a record whose `word` or `name` field is one.
template <typename Row>
constexpr const char* row_text(const Row& row) {
    if constexpr (requires { row.word; }) {
        return row.word;
    } else if constexpr (requires { row.name; }) {
        return row.name;
    } else {
        return row;
    }
}

// Number, from 1, of the first of `count` rows that `word` is a prefix of; 0 for none.
template <typename Row>
std::uint16_t match_word(const char* word, const Row* rows, std::uint16_t count) {
    // Most rows differ from the word in its first letter, which is the first test.
    const char first = upper_char(word[0]);
    for (std::uint16_t i = 0; i < count; ++i) {
        const char* text = row_text(rows[i]);
        if (upper_char(text[0]) == first && is_prefix(word, text))
            return static_cast<std::uint16_t>(i + 1);
    }
    return 0;
}

// Removes every `c` from `text` in place, keeping the order of the rest.
constexpr void strip_char(char* text, char c) {
    char* kept = text;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != c) *kept++ = *p;
    }
    *kept = '\0';
}
