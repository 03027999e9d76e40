// Command lines from standard input, one at a time, in bounded memory whatever arrives.
#pragma once

#include <cstddef>

#include "io/words.h"

// Where input bytes come from. read() returns the count read, 0 at the end, -1 on error.
class Source {
  public:
    virtual ~Source() = default;
    virtual long read(char* buffer, std::size_t size) = 0;
};

// A descriptor, read with read(2).
class FdSource final : public Source {
  public:
    explicit FdSource(int fd) : fd_(fd) {}
    long read(char* buffer, std::size_t size) override;

  private:
    int fd_;
};

enum class LineStatus {
    Line,     // a line was read into the caller's buffer
    TooLong,  // the line's text was over WORD_LEN - 1 bytes; all of it has been dropped
    End,      // the input has ended, or reading failed
};

// Output that must be on screen before the reader waits for the player: the prompt. The
// reader flushes it before every read from its source, so a script whose next lines are
// already here is answered without a write per command.
class Output;

class LineReader {
  public:
    LineReader(Source& source, Output& shown_before_reading)
        : source_(source), out_(shown_before_reading) {}

    // Reads the next line's text: the bytes before its line feed, less one carriage return
    // right before the line feed. A last line without a line feed is a line too (and keeps
    // a final carriage return). `line` is always terminated. Output that cannot be
    // written ends the input: no player could see the prompt.
    LineStatus next(char (&line)[WORD_LEN]);

  private:
    bool fill();

    // One read's worth; a longer line is counted, not kept. Piped scripts come in
    // pieces this large.
    static constexpr std::size_t CHUNK_SIZE = 65536;

    Source& source_;
    Output& out_;
    char chunk_[CHUNK_SIZE];
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
};
