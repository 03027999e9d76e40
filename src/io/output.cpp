// Buffered output, its descriptor sink, and the layouts of the pieces of a line.
#include "io/output.h"

#include <unistd.h>

#include <cerrno>

namespace {

// "00" to "99": decimal digits are laid out two at a time, which halves the divisions of
// the prices, cash and distances that make up much of a long game's output.
constexpr char DIGIT_PAIRS[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243"
    "4445464748495051525354555657585960616263646566676869707172737475767778798081828384858687"
    "888990919293949596979899";

// Writes the decimal digits of `value` to end just before `end`.
void decimal_before(char* end, std::uint32_t value) {
    for (; value >= 100; value /= 100) {
        end -= 2;
        std::memcpy(end, DIGIT_PAIRS + 2 * (value % 100), 2);
    }
    if (value >= 10) {
        end -= 2;
        std::memcpy(end, DIGIT_PAIRS + 2 * value, 2);
    } else {
        *--end = static_cast<char>('0' + value);
    }
}

}  // namespace

bool FdSink::write(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd_, data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

void Output::write_in_pieces(std::string_view text) {
    while (!text.empty()) {
        if (used_ == BUFFER_SIZE) flush();
        const std::size_t room = BUFFER_SIZE - used_;
        const std::size_t n = text.size() < room ? text.size() : room;
        std::memcpy(buffer_ + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
}

void Output::write_short(std::string_view text) {
    if (text.size() > BUFFER_SIZE - used_) return write_in_pieces(text);
    lay_out(buffer_ + used_, text);
    used_ += text.size();
}

char* Output::lay_out(char* to, std::string_view text) {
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

std::size_t Output::text_length(const char* text, std::size_t size) {
    std::size_t n = 0;
    while (n < size && text[n] != '\0')
        ++n;
    return n;
}

std::size_t Output::number_length(bool negative, std::uint32_t magnitude) {
    // Most numbers a game shows are small: count up from one digit.
    std::size_t digits = 1;
    for (std::uint32_t limit = 10; digits < 10 && magnitude >= limit; limit *= 10)
        ++digits;
    return digits + (negative ? 1 : 0);
}

char* Output::lay_out_number(char* to, bool negative, std::uint32_t magnitude) {
    char* const end = to + number_length(negative, magnitude);
    if (negative) *to = '-';
    decimal_before(end, magnitude);
    return end;
}

char* Output::lay_out_tenths(char* to, std::int32_t tenths) {
    // The whole count's digits, with a point before the last one.
    const auto bits = static_cast<std::uint32_t>(tenths);
    const std::uint32_t units = tenths < 0 ? 0u - bits : bits;
    to = lay_out_number(to, tenths < 0, units / 10);
    to[0] = '.';
    to[1] = static_cast<char>('0' + units % 10);
    return to + 2;
}

char* Output::lay_out_hex(char* to, std::uint32_t value) {
    std::size_t digits = 1;
    for (std::uint32_t v = value >> 4; v != 0; v >>= 4)
        ++digits;
    for (std::size_t i = digits; i-- > 0; value >>= 4)
        to[i] = "0123456789ABCDEF"[value & 0xF];
    return to + digits;
}

bool Output::flush() {
    if (failed_) {
        used_ = 0;
        return false;
    }
    if (used_ > 0 && !sink_.write(buffer_, used_)) failed_ = true;
    used_ = 0;
    return !failed_;
}
