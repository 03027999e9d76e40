// Buffered game output: every command prints through an Output, which hands whole
// chunks to a Sink only when the buffer fills, before the game waits for input, and at exit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Where flushed output goes. write() takes all the bytes or reports failure.
class Sink {
  public:
    virtual ~Sink() = default;
    virtual bool write(const char* data, std::size_t size) = 0;
    // The system's error number of the failed write, 0 if none failed.
    virtual int error() const { return 0; }
};

// Standard output (or any descriptor), written with write(2).
class FdSink final : public Sink {
  public:
    explicit FdSink(int fd) : fd_(fd) {}
    bool write(const char* data, std::size_t size) override;
    int error() const override { return error_; }

  private:
    int fd_;
    int error_ = 0;
};

// Collects everything in memory, for tests.
class StringSink final : public Sink {
  public:
    bool write(const char* data, std::size_t size) override;
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

  private:
    std::string text_;
};

class Output {
  public:
    explicit Output(Sink& sink) : sink_(sink) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Plain text, written byte for byte: never taken as a format.
    void write(std::string_view text);
    void put(char c);
    // Formatted numbers; the format is always one of the game's own literals.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Hands the buffer to the sink. False once any write has failed; after a failure
    // further output is dropped, since the transcript is lost anyway.
    bool flush();
    bool failed() const { return failed_; }

  private:
    // Large enough that a whole command's answer normally goes out in one write.
    static constexpr std::size_t BUFFER_SIZE = 8192;

    Sink& sink_;
    char buffer_[BUFFER_SIZE];
    std::size_t used_ = 0;
    bool failed_ = false;
};

// Captures in memory what commands print: an Output over a StringSink.
class CapturedOutput {
  public:
    Output& out() { return out_; }
    // Everything printed since the last take(), which then starts afresh.
    std::string take();

  private:
    StringSink sink_;
    Output out_{sink_};
};
