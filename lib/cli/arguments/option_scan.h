// getopt_long over a command line, knowing enough of where it stands to name what it
// refuses as the user typed it.
#pragma once

#include <getopt.h>

#include <optional>
#include <string>

// Long options answer values from here up, beyond any byte a letter has, so that an answer
// tells a letter from a word ('--help=x' is then named whole, not as '-h').
inline constexpr int LONG_ONLY = 256;

class OptionScan {
  public:
    // A fresh scan of the arguments, however often a program is run in one process; the
    // messages are the program's own (getopt says nothing).
    OptionScan(int argc, char** argv, const char* letters, const option* words);

    // getopt_long's next answer: a letter, a long option's value, '?', ':' (with ':' first in
    // `letters`), or -1 after the last option.
    int next();

    // The argument that the last '?' refused, as a message shows it (see shown()): a long
    // option's whole word ('--bogus', '--help=x'); a letter alone with its dash, whole if it
    // begins a character beyond ASCII ('-x' of '-xh', '-é'), or its byte alone where it begins
    // none ('-\xff').
    std::string refused() const;

    // The option that the last ':' found without its value, as a message shows it.
    std::string lacking() const;

    // The next word when it passes `wanted`, which is then taken as the value of the option
    // just read ('--check 5'); nothing otherwise.
    const char* take_value_if(bool (*wanted)(const char*));

    // The first argument left after the options, as a message shows it; nothing when none is.
    std::optional<std::string> stray() const;

  private:
    int argc_;
    char** argv_;
    const char* letters_;
    const option* words_;
    // The word of the last letter read, and that letter's place in it; and the word getopt
    // is still inside, 0 when it has finished with its word.
    int letter_word_ = 0;
    int letter_at_ = 0;
    int inside_ = 0;
};

// The status after an answer on standard output (--help, --version): 0, or 1 with a line on
// standard error naming `program` when the answer could not be written.
int answered(const char* program);
