// Buffered output, its descriptor sink, and the layouts of the pieces of a line.
#include "io/output.h"

#include <poll.h>

#include <cerrno>

#include "io/ready.h"

bool FdSink::write(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t done = calls_.write(fd_, data, size);
        if (done < 0) {
            // Nothing was taken, so the retry offers the same bytes.
            if (errno == EINTR || waited_until_ready(fd_, POLLOUT, errno, calls_)) continue;
            error_ = errno;
            return false;
        }
        // A write may take only part: with 60 of 100 bytes taken, the next turn sends the last 40.
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

void Output::write_in_pieces(std::string_view text) {
    while (!text.empty()) {
        // Even a failed flush empties the buffer, so room is never 0 and the loop ends.
        if (used_ == BUFFER_SIZE) flush();
        const std::size_t room = BUFFER_SIZE - used_;
        const std::size_t n = text.size() < room ? text.size() : room;
        std::memcpy(buffer_ + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
}

std::size_t Output::text_length(const char* text, std::size_t size) {
    std::size_t n = 0;
    // The bound comes first: an array may have no terminator.
    while (n < size && text[n] != '\0')
        ++n;
    return n;
}

bool Output::flush() {
    if (failed_) {
        used_ = 0;
        return false;
    }
    if (used_ > 0 && !sink_.write(buffer_, used_)) failed_ = true;
    // Emptied on failure too, since put() stores right after flushing without checking the result.
    used_ = 0;
    return !failed_;
}
