// The line rule, and the reader that splits a descriptor's input into command lines.
#include "io/line_reader.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "io/output.h"
#include "io/ready.h"

LineStatus finish_line(char (&line)[WORD_LEN], std::size_t length, bool ended_by_feed) {
    if (ended_by_feed && length > 0 && length <= WORD_LEN && line[length - 1] == '\r') --length;
    // Refused whole: cutting it could change what was asked ('sell liquor/wines 10').
    if (length > WORD_LEN - 1) {
        line[0] = '\0';
        return LineStatus::TooLong;
    }
    line[length] = '\0';
    return LineStatus::Line;
}

std::size_t kept_line(LineStatus status, const char (&line)[WORD_LEN],
                      char (&kept)[KEPT_LINE_MOST]) {
    std::size_t length = 0;
    if (status == LineStatus::TooLong) {
        length = sizeof REFUSED_LINE - 1;
        std::memcpy(kept, REFUSED_LINE, length);
    } else {
        length = static_cast<std::size_t>(std::find(line, line + WORD_LEN - 1, '\0') - line);
        std::memcpy(kept, line, length);
        if (length > 0 && kept[length - 1] == '\r') kept[length++] = '\r';
    }
    kept[length++] = '\n';
    return length;
}

long FdSource::read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = calls_.read(fd_, buffer, size);
        if (got < 0 && (errno == EINTR || waited_until_ready(fd_, POLLIN, errno, calls_))) continue;
        return got < 0 ? -1 : static_cast<long>(got);
    }
}

bool LineReader::fill() {
    if (at_end_) return false;
    if (!out_.flush()) {
        at_end_ = true;
        return false;
    }
    const long got = source_.read(chunk_, CHUNK_SIZE);
    if (got <= 0) {
        at_end_ = true;
        if (got < 0) error_ = errno != 0 ? errno : EIO;
        return false;
    }
    start_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
}

// The line is gathered in the caller's buffer over as many reads as it takes; of a long line
// only the first bytes are kept, and the rest is counted. The buffer holds the longest text
// with the carriage return after it.
LineStatus LineReader::next_line(std::string_view prompt, char (&line)[WORD_LEN]) {
    out_.write_short(prompt);
    std::size_t kept = 0;
    std::size_t length = 0;  // raw bytes of this line so far, counted past what is kept
    bool ended_by_feed = false;
    bool any = false;

    while (start_ < end_ || fill()) {
        any = true;
        const char* begin = chunk_ + start_;
        const std::size_t avail = end_ - start_;
        const void* feed = std::memchr(begin, '\n', avail);
        const std::size_t take =
            feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - begin) : avail;
        if (kept < WORD_LEN) {
            const std::size_t room = WORD_LEN - kept;
            const std::size_t n = take < room ? take : room;
            std::memcpy(line + kept, begin, n);
            kept += n;
        }
        length += take;
        start_ += take;
        if (feed) {
            ++start_;  // the line feed itself
            ended_by_feed = true;
            break;
        }
    }
    // A line cut off by a failed read is not played: it may not be what was sent.
    if (!ended_by_feed && error_ != 0) {
        line[0] = '\0';
        return LineStatus::Failed;
    }
    if (!any) {
        line[0] = '\0';
        return LineStatus::End;
    }
    return finish_line(line, length, ended_by_feed);
}
