// The wait on a non-blocking pipe: the game sleeps in poll until the other end acts, and
// never spins on a pipe that stays empty or full.
#include "io/ready.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "io/line_reader.h"
#include "io/output.h"

namespace {

// The other end of a real pipe, both ends non-blocking, played by the stand-in for poll: what
// the game's end finds there changes only while the game sleeps, as it does when the process
// at the other end is slower than the game. The stand-ins count the calls that found the pipe
// empty or full (tries) and the waits that slept; a game that tries again without sleeping
// is spinning. So that a spin ends, the other end acts anyway after SPIN tries.
struct OtherEnd {
    // `game_reads`: the game holds the read end; otherwise the write end.
    explicit OtherEnd(bool game_reads) {
        int ends[2];
        if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) ADD_FAILURE() << std::strerror(errno);
        game_end = game_reads ? ends[0] : ends[1];
        far_end = game_reads ? ends[1] : ends[0];
        playing = this;
    }
    ~OtherEnd() {
        ::close(game_end);
        if (far_end >= 0) ::close(far_end);
        playing = nullptr;
    }
    OtherEnd(const OtherEnd&) = delete;
    OtherEnd& operator=(const OtherEnd&) = delete;

    void tried() {
        ++tries;
        if (++tries_since_sleep > most_tries_between_sleeps)
            most_tries_between_sleeps = tries_since_sleep;
        if (tries_since_sleep >= SPIN) act();
    }

    static constexpr int SPIN = 100;
    static inline OtherEnd* playing = nullptr;  // the one the stand-ins play
    int game_end = -1;
    int far_end = -1;
    std::function<void()> act = [] {};  // what the other end does while the game sleeps
    int interruptions = 0;              // the first sleeps end in EINTR, as a signal ends them
    int sleeps = 0;
    int tries = 0;
    int most_tries_between_sleeps = 0;
    int tries_since_sleep = 0;
};

ssize_t counted_read(int fd, void* buffer, std::size_t size) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got < 0 && errno == EAGAIN) OtherEnd::playing->tried();
    return got;
}

ssize_t counted_write(int fd, const void* data, std::size_t size) {
    const ssize_t done = ::write(fd, data, size);
    if (done < 0 && errno == EAGAIN) OtherEnd::playing->tried();
    return done;
}

// poll as a sleeping wait sees it: with a timeout other than 0 the game sleeps, and meanwhile
// the other end acts (or a signal ends the sleep first); with 0, nothing has changed yet.
int poll_as_a_slower_process(pollfd* fds, nfds_t count, int timeout) {
    OtherEnd& other = *OtherEnd::playing;
    if (timeout != 0) {
        ++other.sleeps;
        other.tries_since_sleep = 0;
        if (other.interruptions > 0) {
            --other.interruptions;
            errno = EINTR;
            return -1;
        }
        other.act();
    }
    return ::poll(fds, count, 0);
}

constexpr DescriptorCalls COUNTED{counted_read, counted_write, poll_as_a_slower_process};

TEST(NonBlockingPipe, AnEmptyPipeIsSleptOnUntilTheOtherEndActs) {
    const struct {
        const char* what;
        int interruptions;
        bool closes;  // the other end closes instead of writing a line
        long got;     // what the read returns: the line's bytes, or 0 at the end
        int sleeps;
    } cases[] = {
        {"a line written", 0, false, 4, 1},
        {"two sleeps ended by a signal, then a line written", 2, false, 4, 3},
        {"the writer gone", 0, true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OtherEnd other(true);
        other.interruptions = c.interruptions;
        other.act = [&other, closes = c.closes] {
            if (closes) {
                ::close(other.far_end);
                other.far_end = -1;
            } else {
                EXPECT_EQ(::write(other.far_end, "mkt\n", 4), 4);
            }
        };
        FdSource source(other.game_end, COUNTED);
        char buffer[16];
        EXPECT_EQ(source.read(buffer, sizeof buffer), c.got);
        if (c.got == 4) {
            EXPECT_EQ(std::string(buffer, 4), "mkt\n");
        }
        EXPECT_EQ(other.sleeps, c.sleeps);
        EXPECT_EQ(other.tries, 1);  // the empty pipe found once, then slept on
    }
}

TEST(NonBlockingPipe, AFullPipeIsSleptOnUntilTheOtherEndDrainsIt) {
    OtherEnd other(false);
    std::string drained;
    other.act = [&] {
        char piece[4096];
        for (ssize_t n; (n = ::read(other.far_end, piece, sizeof piece)) > 0;)
            drained.append(piece, static_cast<std::size_t>(n));
    };
    // More than the pipe holds, so that it fills more than once.
    const long capacity = fcntl(other.game_end, F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    std::string text;
    for (int i = 0; text.size() < static_cast<std::size_t>(capacity) * 5 / 2; ++i)
        text += "Cash :" + std::to_string(i) + ".0>\n";
    FdSink sink(other.game_end, COUNTED);
    ASSERT_TRUE(sink.write(text.data(), text.size()));
    other.act();
    EXPECT_EQ(drained, text);
    EXPECT_GE(other.sleeps, 2);
    EXPECT_EQ(other.most_tries_between_sleeps, 1);  // each full pipe found once, then slept on
    EXPECT_EQ(other.tries, other.sleeps);
}

TEST(NonBlockingPipe, AnErrorOtherThanAnEmptyPipeIsNotWaitedFor) {
    OtherEnd other(true);
    errno = 0;
    EXPECT_FALSE(waited_until_ready(other.game_end, POLLIN, EBADF, COUNTED));
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(other.sleeps, 0);
}

}  // namespace
