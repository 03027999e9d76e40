// Small text operations of the command language: words, prefixes, letter case.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "shell/constants.h"

// The text in a field of N characters (zero-ended, or filling the field), found eight bytes
// at a time: names and trade names are short and are written very often.
template <std::size_t N>
inline std::string_view field_text(const char (&field)[N]) {
    std::size_t n = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; n + 8 <= N; n += 8) {
            std::uint64_t eight;
            std::memcpy(&eight, field + n, sizeof eight);
            // The lowest byte flagged here is the first zero byte of the eight.
            const std::uint64_t zeros =
                (eight - 0x0101010101010101u) & ~eight & 0x8080808080808080u;
            if (zeros != 0)
                return {field, n + static_cast<std::size_t>(std::countr_zero(zeros) / 8)};
        }
    }
    while (n < N && field[n] != '\0')
        ++n;
    return {field, n};
}

// A text put together at compile time, so that the fixed parts of a line go out as one piece.
template <std::size_t CAPACITY>
struct FixedText {
    char chars[CAPACITY]{};
    std::size_t size = 0;

    constexpr FixedText& append(std::string_view part) {
        for (char c : part)
            chars[size++] = c;
        return *this;
    }
    // Right-aligned in `width` columns, as "%Ns" pads it.
    constexpr FixedText& append_padded(std::string_view part, std::size_t width) {
        for (std::size_t pad = part.size(); pad < width; ++pad)
            chars[size++] = ' ';
        return append(part);
    }
    constexpr std::string_view view() const { return {chars, size}; }
};

// The texts of a constant table of zero-ended rows, their lengths found at compile time.
template <std::size_t ROWS, std::size_t WIDTH>
constexpr std::array<std::string_view, ROWS> row_texts(const char (&rows)[ROWS][WIDTH]) {
    std::array<std::string_view, ROWS> texts{};
    for (std::size_t i = 0; i < ROWS; ++i)
        texts[i] = std::string_view(rows[i]);
    return texts;
}

// Takes the first space-separated word off `line`, in place, into `word`. Only the space
// counts as a separator, and exactly one character after the word is passed over.
// The word must fit in WORD_LEN characters, which the input line's own limit ensures.
void split_word(char* line, char (&word)[WORD_LEN]);

// ASCII-only case changes: no locale is consulted.
constexpr char upper_char(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
constexpr char lower_char(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// True when `word` is not empty and `text` begins with it; a..z and A..Z match either case.
// Inline, since table lookups try it on many rows that fail at the first letter.
inline bool is_prefix(const char* word, const char* text) {
    if (word[0] == '\0') return false;
    for (std::size_t i = 0; word[i] != '\0'; ++i) {
        if (upper_char(word[i]) != upper_char(text[i])) return false;
    }
    return true;
}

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

// Removes every `c` from `text` in place, keeping the order of the rest.
void strip_char(char* text, char c);
