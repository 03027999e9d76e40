// Taking words off a typed line.
#include "io/words.h"

#include <cstring>

const char* split_word(const char* line, char (&word)[WORD_LEN]) {
    std::size_t start = 0;
    while (line[start] == ' ')
        ++start;
    if (line[start] == '\0') {
        word[0] = '\0';
        return line + start;
    }
    std::size_t end = start;
    while (line[end] != ' ' && line[end] != '\0')
        ++end;
    // A word too long for its buffer keeps its first characters; it then matches no
    // command or trade name, all of which are far shorter.
    const std::size_t length = end - start < WORD_LEN - 1 ? end - start : WORD_LEN - 1;
    std::memcpy(word, line + start, length);
    word[length] = '\0';
    // Pass over the one character that ended the word, unless it ended the line.
    return line[end] == '\0' ? line + end : line + end + 1;
}
