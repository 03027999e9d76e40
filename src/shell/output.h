// Buffered game output: every command prints through an Output, which hands whole
// chunks to a Sink only when the buffer fills, before the game waits for input, and at exit.
#pragma once

#include <cstddef>
#include <cstdint>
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
    void put(char c) {
        if (used_ == BUFFER_SIZE) make_room();
        buffer_[used_++] = c;
    }

    // Numbers as the game shows them, without the printf machinery. `width` right-aligns
    // with spaces, as "%2i" or "%10s" do.
    void write_int(std::int32_t value, int width = 0);
    void write_uint(std::uint32_t value) { write_digits(false, value, 0); }
    // A count of tenths as "%.1f" shows it divided by 10: -5 is "-0.5".
    void write_tenths(std::int32_t tenths);
    void write_padded(std::string_view text, int width);
    void write_hex(std::uint32_t value);  // capital digits, as "%X"

    // Hands the buffer to the sink. False once any write has failed; after a failure
    // further output is dropped, since the transcript is lost anyway.
    bool flush();
    bool failed() const { return failed_; }

  private:
    // Scripts push millions of commands through the game: write in large pieces.
    static constexpr std::size_t BUFFER_SIZE = 65536;

    void make_room();
    void write_digits(bool negative, std::uint64_t magnitude, int width);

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
