// Buffered game output and its sinks.
#include "shell/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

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

void Output::write(std::string_view text) {
    while (!text.empty()) {
        if (used_ == BUFFER_SIZE && !flush()) return;
        const std::size_t room = BUFFER_SIZE - used_;
        const std::size_t n = text.size() < room ? text.size() : room;
        std::memcpy(buffer_ + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
}

void Output::put(char c) {
    write(std::string_view(&c, 1));
}

void Output::print(const char* format, ...) {
    // The game's longest formatted piece is a padded name or a number: far below this.
    char piece[128];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    if (length < 0) return;
    const std::size_t n = static_cast<std::size_t>(length);
    write(std::string_view(piece, n < sizeof piece ? n : sizeof piece - 1));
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

std::string CapturedOutput::take() {
    out_.flush();
    std::string text = sink_.text();
    sink_.clear();
    return text;
}
