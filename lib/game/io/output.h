// Buffered output: everything printed goes through an Output, which hands whole chunks to a
// Sink only when its buffer fills, before the program waits for input, and at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "io/format.h"
#include "io/ready.h"

// Where flushed output goes. write() takes all the bytes or reports failure.
class Sink {
  public:
    virtual ~Sink() = default;
    virtual bool write(const char* data, std::size_t size) = 0;
    // The system's error number of the failed write, 0 if none failed.
    virtual int error() const { return 0; }
};

// A descriptor, written with write(2); one left non-blocking is waited on while it is full.
class FdSink final : public Sink {
  public:
    explicit FdSink(int fd, const DescriptorCalls& calls = system_calls())
        : fd_(fd), calls_(calls) {}
    bool write(const char* data, std::size_t size) override;
    int error() const override { return error_; }

  private:
    int fd_;
    const DescriptorCalls& calls_;
    int error_ = 0;
};

// The pieces of a line that Output::print() takes besides texts, characters and integers.
// Each type knows the most bytes it can take.
struct Tenths {  // "%.1f" of a count of tenths: -5 is "-0.5"
    std::int32_t tenths;
    static constexpr std::size_t MOST = TENTHS_TEXT_MOST;
};
struct Hex {  // "%X"
    std::uint32_t value;
    static constexpr std::size_t MOST = HEX_TEXT_MOST;
};
// Right-aligned in at least `Width` columns, as "%10s" and "%2i" pad them.
template <std::size_t Width, std::size_t N>
struct RightText {
    const char (&text)[N];
    static constexpr std::size_t MOST = Width + N;  // the padding, then the whole field
};
template <std::size_t Width>
struct RightView {
    static constexpr std::size_t WIDTH = Width;
    std::string_view text;
    std::size_t size() const { return Width + text.size(); }
};
template <std::size_t Width>
struct RightInt {
    std::int32_t value;
    static constexpr std::size_t MOST = Width + INT_TEXT_MOST;
};
template <std::size_t Width, std::size_t N>
constexpr RightText<Width, N> right(const char (&text)[N]) {
    return {text};
}
template <std::size_t Width>
constexpr RightView<Width> right(std::string_view text) {
    return {text};
}
template <std::size_t Width>
constexpr RightInt<Width> right(std::int32_t value) {
    return {value};
}

// The writer of every line. print() takes a line's pieces, makes room once for the most
// that their types can take, and lays them out; write() and put() make their own room.
// Nothing written can run past the buffer.
class Output {
  public:
    explicit Output(Sink& sink) : sink_(sink) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Pieces are: a character; an integer of up to 32 bits, as "%i" or "%u" shows it; the
    // text in a character array, up to its terminator or its end; a string_view; and the
    // types above. The room for a view is its size, checked when the line is written.
    template <typename... Pieces>
    void print(const Pieces&... pieces) {
        const std::size_t most = (most_bytes(pieces) + ...);
        if (BUFFER_SIZE - used_ < most) {
            flush();
            if (most > BUFFER_SIZE) return (print_alone(pieces), ...);  // a very long view
        }
        // A field wider than the buffer is always written alone, above: its lay-out in the
        // buffer is never made.
        if constexpr (((field_width<Pieces>() <= BUFFER_SIZE) && ...)) {
            char* to = buffer_ + used_;
            ((to = lay_out(to, pieces)), ...);
            used_ = static_cast<std::size_t>(to - buffer_);
        }
    }

    // Plain text of any length, byte for byte: never taken as a format.
    void write(std::string_view text) {
        if (text.size() > BUFFER_SIZE - used_) return write_in_pieces(text);
        std::memcpy(buffer_ + used_, text.data(), text.size());
        used_ += text.size();
    }
    // Text whose length is known only at run time, mostly a few characters: copied
    // without a library call.
    void write_short(std::string_view text) {
        if (text.size() > BUFFER_SIZE - used_) return write_in_pieces(text);
        lay_out(buffer_ + used_, text);
        used_ += text.size();
    }
    void put(char c) {
        if (used_ == BUFFER_SIZE) flush();
        buffer_[used_++] = c;
    }

    // Hands the buffer to the sink. False once any write has failed; after a failure
    // further output is dropped, since the transcript is lost anyway.
    bool flush();

  private:
    // Scripts push millions of commands through the game: write in large pieces.
    static constexpr std::size_t BUFFER_SIZE = 65536;

    void write_in_pieces(std::string_view text);

    // One piece of a line too long for the buffer, in as many writes as it takes.
    template <typename P>
    void print_alone(const P& piece) {
        if constexpr (std::is_same_v<P, std::string_view>) {
            write(piece);
        } else if constexpr (requires { piece.text.size(); }) {
            for (std::size_t n = piece.text.size(); n < piece.size() - piece.text.size(); ++n)
                put(' ');
            write(piece.text);
        } else {
            print(piece);
        }
    }

    // The width a right-aligned view pads to; 0 for every other piece.
    template <typename P>
    static constexpr std::size_t field_width() {
        if constexpr (requires { P::WIDTH; }) {
            return P::WIDTH;
        } else {
            return 0;
        }
    }

    template <typename P>
    static constexpr std::size_t most_bytes(const P& piece) {
        if constexpr (std::is_same_v<P, char>) {
            return 1;
        } else if constexpr (std::is_integral_v<P>) {
            static_assert(sizeof(P) <= 4 && !std::is_same_v<P, bool>, "numbers of 32 bits");
            return INT_TEXT_MOST;
        } else if constexpr (std::is_array_v<P>) {
            return std::extent_v<P>;
        } else if constexpr (requires { piece.size(); }) {  // views: checked in print()
            return piece.size();
        } else {
            return P::MOST;
        }
    }

    // The layouts: each writes at `to`, inside the room that print() made for its piece,
    // and returns the end of what it wrote. Fixed-size copies and fills of a piece's whole
    // room are faster than ones of its exact length; only the length counts as written.
    static std::size_t text_length(const char* text, std::size_t size);  // up to a terminator
    template <std::size_t Width>
    static char* pad(char* to, std::size_t length) {
        std::memset(to, ' ', Width);
        return length < Width ? to + (Width - length) : to;
    }

    static char* lay_out(char* to, char c) {
        *to = c;
        return to + 1;
    }
    template <typename P>
    requires std::is_integral_v<P>
    static char* lay_out(char* to, P value) {
        if constexpr (std::is_signed_v<P>) {
            return format_int(to, value);
        } else {
            return format_uint(to, value);
        }
    }
    template <std::size_t N>
    static char* lay_out(char* to, const char (&text)[N]) {
        std::memcpy(to, text, N);
        return to + text_length(text, N);
    }
    static char* lay_out(char* to, std::string_view text) {
        const char* from = text.data();
        const std::size_t n = text.size();
        if (n > 16) {
            std::memcpy(to, from, n);
        } else if (n >= 8) {  // two words that overlap as much as they need to
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else {
            for (std::size_t i = 0; i < n; ++i)
                to[i] = from[i];
        }
        return to + n;
    }
    static char* lay_out(char* to, Tenths t) { return format_tenths(to, t.tenths); }
    static char* lay_out(char* to, Hex h) { return format_hex(to, h.value); }
    template <std::size_t Width, std::size_t N>
    static char* lay_out(char* to, const RightText<Width, N>& r) {
        return lay_out(pad<Width>(to, text_length(r.text, N)), r.text);
    }
    template <std::size_t Width>
    static char* lay_out(char* to, const RightView<Width>& r) {
        return lay_out(pad<Width>(to, r.text.size()), r.text);
    }
    template <std::size_t Width>
    static char* lay_out(char* to, RightInt<Width> r) {
        char digits[INT_TEXT_MOST];
        const std::size_t length = static_cast<std::size_t>(format_int(digits, r.value) - digits);
        to = pad<Width>(to, length);
        std::memcpy(to, digits, length);
        return to + length;
    }

    Sink& sink_;
    char buffer_[BUFFER_SIZE];
    std::size_t used_ = 0;
    bool failed_ = false;
};
