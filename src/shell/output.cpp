// Buffered game output and its sinks.
#include "shell/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

// Moves buffered text to a sink and remembers failure. The descriptor sink repeats interrupted
// writes and continues after partial ones, so success means every byte was taken. Long text is
// copied in buffer-sized pieces, with a flush whenever the buffer is full.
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

bool StringSink::write(const char* data, std::size_t size) {
    text_.append(data, size);
    return true;
}

void Output::write_in_pieces(std::string_view text) {
    while (!text.empty()) {
        if (used_ == BUFFER_SIZE) make_room();
        const std::size_t room = BUFFER_SIZE - used_;
        const std::size_t n = text.size() < room ? text.size() : room;
        std::memcpy(buffer_ + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
}

void Output::make_room() {
    flush();
}

void Output::write_hex(std::uint32_t value) {
    char digits[8];
    int at = sizeof digits;
    // Tests after the first digit so that zero prints "0". Digits fill from the right: 42 stores
    // A, then 2, giving "2A".
    do {
        digits[--at] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    write(std::string_view(digits + at, sizeof digits - static_cast<std::size_t>(at)));
}

bool Output::flush() {
    if (failed_) {
        // Emptying the buffer even after a failure gives callers room, so the piecewise loop still
        // ends.
        used_ = 0;
        return false;
    }
    if (used_ > 0 && !sink_.write(buffer_, used_)) failed_ = true;
    used_ = 0;
    return !failed_;
}

std::string CapturedOutput::take() {
    // Text still in the buffer has not reached the sink, so flush before reading it.
    out_.flush();
    std::string text = sink_.text();
    sink_.clear();
    return text;
}
