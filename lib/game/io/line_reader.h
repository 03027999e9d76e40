// Command lines, one at a time, in bounded memory whatever arrives: the rule that makes a
// line of what was typed, the interface every way of reading lines shares, and the reader of
// a descriptor.
#pragma once

#include <cstddef>
#include <string_view>

#include "io/ready.h"
#include "io/words.h"

enum class LineStatus {
    Line,     // a line was read into the caller's buffer
    TooLong,  // the line's text was over WORD_LEN - 1 bytes; all of it has been dropped
    End,      // the input has ended
    Failed,   // reading failed: the source's error() says why
};

// The line rule, for every front end. `line` holds the first bytes of a line of `length`
// bytes (the bytes before its line feed, NULs included), as many as fit. One carriage return
// right before the line feed is not part of the text. A text over WORD_LEN - 1 bytes is too
// long and refused whole; otherwise it is terminated in place, and the dispatcher then
// reads it up to its first NUL.
LineStatus finish_line(char (&line)[WORD_LEN], std::size_t length, bool ended_by_feed);

// The most bytes of a kept line: the longest text, a carriage return and the line feed.
inline constexpr std::size_t KEPT_LINE_MOST = WORD_LEN + 1;

// A line as the rule's inverse writes it, for a game kept as its lines: bytes that the rule
// reads back as the same line, line feed and all. A line read is what the dispatcher reads of
// it (up to its first NUL), with one carriage return more where that ends in one, since the
// rule takes one off; a line refused as too long is REFUSED_LINE, too long by one byte.
// Returns the length written to `kept`.
inline constexpr char REFUSED_LINE[] = "(a line too long...)";
static_assert(sizeof REFUSED_LINE - 1 == WORD_LEN);
std::size_t kept_line(LineStatus status, const char (&line)[WORD_LEN],
                      char (&kept)[KEPT_LINE_MOST]);

// Where the game's lines come from: the reader of a descriptor, or a line editor.
class LineSource {
  public:
    virtual ~LineSource() = default;
    // Shows `prompt` to the player, then reads the next line into `line`, always
    // terminated.
    virtual LineStatus next_line(std::string_view prompt, char (&line)[WORD_LEN]) = 0;
    // The system's error number of the read that failed, once next_line() has said Failed.
    virtual int error() const = 0;
};

// Where input bytes come from. read() returns the count read, 0 at the end, -1 on error with
// errno set.
class Source {
  public:
    virtual ~Source() = default;
    virtual long read(char* buffer, std::size_t size) = 0;
};

// A descriptor, read with read(2); one left non-blocking is waited on while it is empty.
class FdSource final : public Source {
  public:
    explicit FdSource(int fd, const DescriptorCalls& calls = system_calls())
        : fd_(fd), calls_(calls) {}
    long read(char* buffer, std::size_t size) override;

  private:
    int fd_;
    const DescriptorCalls& calls_;
};

class Output;

// Lines from a Source. The prompt is written to the game's output, which the reader flushes
// before every read from its source: a script whose next lines are already here is answered
// without a write per command, and a player sees the prompt before the reader waits.
class LineReader final : public LineSource {
  public:
    LineReader(Source& source, Output& shown_before_reading)
        : source_(source), out_(shown_before_reading) {}

    // A last line without a line feed is a line too (and keeps a final carriage return).
    // Output that cannot be written ends the input: no player could see the prompt. A read
    // that fails is Failed, not the end; the lines read before it are still lines.
    LineStatus next_line(std::string_view prompt, char (&line)[WORD_LEN]) override;
    int error() const override { return error_; }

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
    int error_ = 0;  // of the read that failed; every later line fails the same way
};
