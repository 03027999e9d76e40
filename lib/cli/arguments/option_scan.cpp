// Following getopt_long through the words of a command line.
#include "arguments/option_scan.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "arguments/text.h"

namespace {

// A word getopt reads letters from: a dash and more (a lone "-" is an argument).
bool is_option_word(const char* word) {
    return word[0] == '-' && word[1] != '\0';
}

}  // namespace

OptionScan::OptionScan(int argc, char** argv, const char* letters, const option* words)
    : argc_(argc), argv_(argv), letters_(letters), words_(words) {
    opterr = 0;
    optind = 0;
}

int OptionScan::next() {
    const int before = optind == 0 ? 1 : optind;
    const int answer = getopt_long(argc_, argv_, letters_, words_, nullptr);
    if (answer == -1) return answer;
    // getopt gives a refused letter as a char, so a byte from 0x80 up is negative here.
    const int option = answer == '?' || answer == ':' ? optopt : answer;
    if (option == 0 || option >= LONG_ONLY) {
        inside_ = 0;  // a long option uses up its word
        return answer;
    }
    // getopt keeps its place inside a word of letters to itself: it stays on the word while
    // letters are left in it and moves on after the last, having passed over any arguments
    // before the word (it moves them behind the options later). So a letter read at a new
    // word is in the word before optind when getopt has left that word, and in the one at
    // optind when it has not.
    if (inside_ != 0 && inside_ == before) {
        ++letter_at_;
    } else {
        letter_word_ = optind > before && is_option_word(argv_[optind - 1]) ? optind - 1 : optind;
        letter_at_ = 1;
    }
    inside_ = optind == letter_word_ ? letter_word_ : 0;
    return answer;
}

std::string OptionScan::refused() const {
    const int option = optopt;
    if (option == 0 || option >= LONG_ONLY) return shown(argv_[optind - 1]);
    const char letter = static_cast<char>(option);
    // Where the place is not the letter's (an argument vector changed behind getopt's back),
    // the letter alone is still the truth.
    if (letter_word_ <= 0 || letter_word_ >= argc_) return shown(std::string{'-', letter});
    const std::string_view word = argv_[letter_word_];
    if (letter_at_ >= static_cast<int>(word.size()) || word[letter_at_] != letter)
        return shown(std::string{'-', letter});
    const std::string_view rest = word.substr(static_cast<std::size_t>(letter_at_));
    const std::size_t length = utf8_character_length(rest);
    return shown("-" + std::string(rest.substr(0, length == 0 ? 1 : length)));
}

std::string OptionScan::lacking() const {
    return shown(argv_[optind - 1]);
}

const char* OptionScan::take_value_if(bool (*wanted)(const char*)) {
    if (optind >= argc_ || !wanted(argv_[optind])) return nullptr;
    return argv_[optind++];
}

std::optional<std::string> OptionScan::stray() const {
    if (optind >= argc_) return std::nullopt;
    return shown(argv_[optind]);
}

int answered(const char* program) {
    if (std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(errno));
    return 1;
}
