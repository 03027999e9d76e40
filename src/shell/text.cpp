// Words, prefixes and letter case of the command language.
#include "shell/text.h"

#include <cstring>

void split_word(char* line, char (&word)[WORD_LEN]) {
    std::size_t start = 0;
    while (line[start] == ' ')
        ++start;
    if (line[start] == '\0') {
        line[0] = '\0';
        word[0] = '\0';
        return;
    }
    std::size_t end = start;
    while (line[end] != ' ' && line[end] != '\0')
        ++end;
    // A word too long for its buffer keeps its first characters; it then matches no
    // command or trade name, all of which are far shorter.
    const std::size_t length = end - start < WORD_LEN - 1 ? end - start : WORD_LEN - 1;
    std::memcpy(word, line + start, length);
    word[length] = '\0';
    // Pass over the one character that ended the word; the line's own terminator stays.
    const std::size_t rest = line[end] == '\0' ? end : end + 1;
    char* to = line;
    for (const char* from = line + rest; (*to++ = *from++) != '\0';) {
    }
}

std::uint16_t match_word(const char* word, const char (*rows)[WORD_LEN], std::uint16_t count) {
    for (std::uint16_t i = 0; i < count; ++i) {
        if (is_prefix(word, rows[i])) return static_cast<std::uint16_t>(i + 1);
    }
    return 0;
}

void strip_char(char* text, char c) {
    char* kept = text;
    for (const char* p = text; *p != '\0'; ++p) {
        *kept = *p;
        kept += *p != c;  // without a branch: which letters go follows no pattern
    }
    *kept = '\0';
}
