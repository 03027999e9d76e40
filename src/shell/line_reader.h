// Command lines from standard input, one at a time, in bounded memory whatever arrives.
#pragma once

#include <cstddef>
#include <string_view>

#include "shell/constants.h"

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

// Bytes held in memory, for tests; handed out in chunks of at most `chunk` bytes so that
// lines split across reads are exercised too.
class StringSource final : public Source {
  public:
    explicit StringSource(std::string_view bytes, std::size_t chunk = 4096)
        : bytes_(bytes), chunk_(chunk) {}
    long read(char* buffer, std::size_t size) override;

  private:
    std::string_view bytes_;
    std::size_t chunk_;
};

enum class LineStatus {
    Line,     // a line was read into the caller's buffer
    TooLong,  // the line's text was over WORD_LEN - 1 bytes; all of it has been dropped
    End,      // the input has ended, or reading failed
};

class LineReader {
  public:
    explicit LineReader(Source& source) : source_(source) {}

    // Reads the next line's text: the bytes before its line feed, less one carriage return
    // right before the line feed. A last line without a line feed is a line too (and keeps
    // a final carriage return). `line` is always terminated.
    LineStatus next(char (&line)[WORD_LEN]);

    // True when next() can answer without reading, so without waiting for the player:
    // a whole line, or the last line before the end, is already here.
    bool line_waiting();

  private:
    bool fill();
    LineStatus next_across_reads(char (&line)[WORD_LEN]);

    // One read's worth; a longer line is counted, not kept. Piped scripts come in
    // pieces this large.
    static constexpr std::size_t CHUNK_SIZE = 65536;
    // Raw bytes worth keeping: the longest accepted text and the carriage return after it.
    static constexpr std::size_t KEEP = WORD_LEN;

    Source& source_;
    char chunk_[CHUNK_SIZE];
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
    const char* known_feed_ = nullptr;  // the next line feed, when line_waiting found it
};
