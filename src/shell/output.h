// Buffered game output: every command prints through an Output, which hands whole
// chunks to a Sink only when the buffer fills, before the game waits for input, and at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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
    void write(std::string_view text) {
        if (text.size() > BUFFER_SIZE - used_) return write_in_pieces(text);
        copy_short(buffer_ + used_, text.data(), text.size());
        used_ += text.size();
    }
    void put(char c) {
        if (used_ == BUFFER_SIZE) make_room();
        buffer_[used_++] = c;
    }

    // Numbers as the game shows them, without the printf machinery. `width` right-aligns
    // with spaces, as "%2i" does.
    void write_int(std::int32_t value, int width = 0) {
        commit(format_int(reserve(MOST_NUMBER), value, width));
    }
    // A count of tenths as "%.1f" shows it divided by 10: -5 is "-0.5".
    void write_tenths(std::int32_t tenths) { commit(format_tenths(reserve(MOST_NUMBER), tenths)); }
    void write_hex(std::uint32_t value);  // capital digits, as "%X"

    // A line put together in place: reserve() makes room for `most` bytes and returns where
    // they go, the format_ functions write pieces there without a check of their own, and
    // commit() takes the bytes up to the end they returned.
    char* reserve(std::size_t most) {
        if (BUFFER_SIZE - used_ < most) make_room();
        return buffer_ + used_;
    }
    void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_); }
    static char* format_text(char* to, std::string_view text) {
        copy_short(to, text.data(), text.size());
        return to + text.size();
    }
    static char* format_uint(char* to, std::uint32_t value) {
        return format_number(to, false, value, 0);
    }
    static char* format_int(char* to, std::int32_t value, int width = 0) {
        return format_number(to, value < 0, magnitude(value), width);
    }
    // Right-aligned in `width` columns, as "%Ns" pads it.
    static char* format_padded(char* to, std::string_view text, std::size_t width) {
        const std::size_t pad = width > text.size() ? width - text.size() : 0;
        std::memset(to, ' ', pad);
        return format_text(to + pad, text);
    }
    static char* format_tenths(char* to, std::int32_t tenths) {
        const std::uint32_t units = magnitude(tenths);
        to = format_number(to, tenths < 0, units / 10, 0);
        *to++ = '.';
        *to++ = static_cast<char>('0' + units % 10);
        return to;
    }

    // Hands the buffer to the sink. False once any write has failed; after a failure
    // further output is dropped, since the transcript is lost anyway.
    bool flush();
    bool failed() const { return failed_; }

  private:
    // Scripts push millions of commands through the game: write in large pieces.
    static constexpr std::size_t BUFFER_SIZE = 65536;

    void make_room();
    // Most pieces are names and short phrases: copy those inline, as overlapping words,
    // rather than through a library call.
    static void copy_short(char* to, const char* from, std::size_t n) {
        if (n > 32) {
            std::memcpy(to, from, n);
        } else if (n >= 16) {
            std::memcpy(to, from, 16);
            std::memcpy(to + n - 16, from + n - 16, 16);
        } else if (n >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else {
            for (std::size_t i = 0; i < n; ++i)
                to[i] = from[i];
        }
    }
    void write_in_pieces(std::string_view text);
    // Unsigned, since the most negative value has no positive twin.
    static std::uint32_t magnitude(std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        return value < 0 ? 0u - bits : bits;
    }
    static int digit_count(std::uint32_t v) {
        return 1 + (v >= 10) + (v >= 100) + (v >= 1000) + (v >= 10000) + (v >= 100000) +
               (v >= 1000000) + (v >= 10000000) + (v >= 100000000) + (v >= 1000000000);
    }
    // "00" to "99": digits go out two at a time.
    static constexpr char DIGIT_PAIRS[] =
        "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243"
        "4445464748495051525354555657585960616263646566676869707172737475767778798081828384858687"
        "888990919293949596979899";

    // The longest number the game writes, with its sign, padding and decimal point.
    static constexpr std::size_t MOST_NUMBER = 16;

    // Digits go straight to `p`, right to left. Widths are at most a few columns.
    static char* format_number(char* p, bool negative, std::uint32_t value, int width) {
        const int digits = digit_count(value);
        const int length = digits + (negative ? 1 : 0);
        const int pad = width > length ? width - length : 0;
        for (int i = 0; i < pad; ++i)
            *p++ = ' ';
        if (negative) *p++ = '-';
        char* const end = p + digits;
        char* q = end;
        for (; value >= 100; value /= 100) {
            q -= 2;
            std::memcpy(q, DIGIT_PAIRS + 2 * (value % 100), 2);
        }
        if (value >= 10) {
            std::memcpy(q - 2, DIGIT_PAIRS + 2 * value, 2);
        } else {
            q[-1] = static_cast<char>('0' + value);
        }
        return end;
    }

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
