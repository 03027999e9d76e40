// The line reader: splits input into command lines and refuses overlong ones whole.
#include "shell/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

long FdSource::read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, size);
        if (got < 0 && errno == EINTR) continue;
        return got < 0 ? -1 : static_cast<long>(got);
    }
}

long StringSource::read(char* buffer, std::size_t size) {
    std::size_t n = bytes_.size() < size ? bytes_.size() : size;
    if (n > chunk_) n = chunk_;
    std::memcpy(buffer, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return static_cast<long>(n);
}

bool LineReader::fill() {
    if (at_end_) return false;
    const long got = source_.read(chunk_, CHUNK_SIZE);
    if (got <= 0) {
        at_end_ = true;  // a read error counts as the end of input
        return false;
    }
    start_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
}

namespace {

// The first line feed in [from, to), or null. Command lines are short: look at the first
// bytes here before handing the rest to the library.
const char* find_feed(const char* from, const char* to) {
    constexpr std::ptrdiff_t NEAR = 24;
    const char* near_end = to - from > NEAR ? from + NEAR : to;
    for (const char* p = from; p != near_end; ++p) {
        if (*p == '\n') return p;
    }
    if (near_end == to) return nullptr;
    return static_cast<const char*>(
        std::memchr(near_end, '\n', static_cast<std::size_t>(to - near_end)));
}

// Serves a line's text of `length` raw bytes at `text`, which ended with a line feed when
// `ended_by_feed`: one carriage return before the feed is dropped, and a text too long for
// the line is refused whole.
LineStatus serve(char (&line)[WORD_LEN], const char* text, std::size_t length, bool ended_by_feed) {
    if (ended_by_feed && length > 0 && length <= WORD_LEN && text[length - 1] == '\r') --length;
    if (length > WORD_LEN - 1) {
        line[0] = '\0';
        return LineStatus::TooLong;
    }
    std::memcpy(line, text, length);
    line[length] = '\0';
    return LineStatus::Line;
}

}  // namespace

bool LineReader::line_waiting() {
    if (start_ == end_) return false;
    if (at_end_) return true;
    known_feed_ = find_feed(chunk_ + start_, chunk_ + end_);
    return known_feed_ != nullptr;
}

LineStatus LineReader::next(char (&line)[WORD_LEN]) {
    const char* feed = known_feed_;
    known_feed_ = nullptr;
    if (start_ == end_) return next_across_reads(line);
    // Usually the whole line is already here: take it straight from the chunk.
    const char* begin = chunk_ + start_;
    if (feed == nullptr) feed = find_feed(begin, chunk_ + end_);
    if (feed == nullptr) return next_across_reads(line);
    const auto length = static_cast<std::size_t>(feed - begin);
    start_ += length + 1;
    return serve(line, begin, length, true);
}

// A line that the chunk does not hold whole: gathered over as many reads as it takes.
LineStatus LineReader::next_across_reads(char (&line)[WORD_LEN]) {
    char raw[KEEP];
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
        if (kept < KEEP) {
            const std::size_t room = KEEP - kept;
            const std::size_t n = take < room ? take : room;
            std::memcpy(raw + kept, begin, n);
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
    if (!any) {
        line[0] = '\0';
        return LineStatus::End;
    }
    return serve(line, raw, length, ended_by_feed);
}
