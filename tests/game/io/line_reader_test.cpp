#include "io/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "support/memory_sink.h"
#include "support/string_source.h"

namespace {

// Every outcome of reading `input`, a line's text or a marker for a refused one.
std::vector<std::string> read_all(std::string_view input, std::size_t chunk = 4096) {
    StringSource source(input, chunk);
    CapturedOutput captured;
    LineReader reader(source, captured.out());
    std::vector<std::string> got;
    for (;;) {
        char line[WORD_LEN];
        const LineStatus status = reader.next_line("", line);
        if (status == LineStatus::End) return got;
        if (status == LineStatus::TooLong) {
            got.push_back("<too long>");
        } else {
            got.emplace_back(line, std::strlen(line));
        }
    }
}

using Lines = std::vector<std::string>;

// The rule itself, as a front end that is handed a line applies it: the first bytes in the
// buffer (as many as fit), the whole line's length, and whether a line feed ended it.
TEST(FinishLine, TheRuleEveryFrontEndShares) {
    using namespace std::string_literals;
    const std::string nineteen(19, 'a');
    const struct {
        std::string bytes;  // the whole line, before its line feed
        bool ended_by_feed;
        const char* text;  // what the dispatcher reads, or nullptr when the line is refused
    } cases[] = {
        {"", true, ""},
        {"mkt", true, "mkt"},
        {"mkt\r", true, "mkt"},
        {"mkt\r", false, "mkt\r"},  // no feed: the return is text
        {"mkt\r\r", true, "mkt\r"},
        {nineteen, true, nineteen.c_str()},
        {nineteen + "\r", true, nineteen.c_str()},
        {nineteen + "\r", false, nullptr},
        {nineteen + "a", true, nullptr},
        {nineteen + "\r\r", true, nullptr},
        {"mkt\0xyz"s, true, "mkt"},
        {std::string(19, '\0'), true, ""},
        {std::string(20, '\0'), true, nullptr},
        {std::string(10000000, 'x'), true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes.substr(0, 24)) + " of " +
                     std::to_string(c.bytes.size()));
        char line[WORD_LEN];
        std::memset(line, '#', sizeof line);
        std::memcpy(line, c.bytes.data(), std::min(c.bytes.size(), sizeof line));
        const LineStatus status = finish_line(line, c.bytes.size(), c.ended_by_feed);
        if (c.text == nullptr) {
            EXPECT_EQ(status, LineStatus::TooLong);
            EXPECT_STREQ(line, "");
        } else {
            EXPECT_EQ(status, LineStatus::Line);
            EXPECT_STREQ(line, c.text);
        }
    }
}

// The rule's inverse, for a game kept as its lines: what a line is kept as, worked by hand,
// and the rule reading it back as the same line.
TEST(KeptLine, ReadsBackAsTheSameLine) {
    using namespace std::string_literals;
    const std::string nineteen(19, 'a');
    const struct {
        LineStatus status;
        std::string text;  // the line as finish_line() leaves it
        std::string kept;
    } cases[] = {
        {LineStatus::Line, "mkt", "mkt\n"},
        {LineStatus::Line, "", "\n"},  // an empty line is a bad command, and a line
        {LineStatus::Line, nineteen, nineteen + "\n"},
        {LineStatus::Line, "mkt\0xyz"s, "mkt\n"},  // the game reads up to the NUL
        {LineStatus::Line, "\0xyz"s, "\n"},
        {LineStatus::Line, "mkt\r", "mkt\r\r\n"},  // one return for the rule to take
        {LineStatus::Line, "\r", "\r\r\n"},
        {LineStatus::Line, std::string(18, 'a') + "\r", std::string(18, 'a') + "\r\r\n"},
        {LineStatus::Line, "m\rk", "m\rk\n"},
        {LineStatus::TooLong, "", "(a line too long...)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        char line[WORD_LEN];
        std::memset(line, '#', sizeof line);
        std::memcpy(line, c.text.data(), c.text.size());
        line[c.text.size()] = '\0';
        char kept[KEPT_LINE_MOST];
        const std::string bytes(kept, kept_line(c.status, line, kept));
        EXPECT_EQ(bytes, c.kept);
        const std::vector<std::string> read = read_all(bytes);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0], c.status == LineStatus::TooLong ? "<too long>" : c.text.c_str());
    }
}

TEST(LineReader, SplitsAtLineFeeds) {
    EXPECT_EQ(read_all(""), Lines{});
    EXPECT_EQ(read_all("\n"), Lines{""});
    EXPECT_EQ(read_all("mkt\nhelp\n"), (Lines{"mkt", "help"}));
    EXPECT_EQ(read_all("mkt\n\nhelp"), (Lines{"mkt", "", "help"}));  // last line without feed
}

TEST(LineReader, DropsOneCarriageReturnBeforeTheFeed) {
    EXPECT_EQ(read_all("mkt\r\nhelp\r\n"), (Lines{"mkt", "help"}));
    EXPECT_EQ(read_all("mkt\r\r\n"), Lines{"mkt\r"});
    EXPECT_EQ(read_all("mkt\r"), Lines{"mkt\r"});  // no feed: the return stays
    EXPECT_EQ(read_all("\r\n"), Lines{""});
}

TEST(LineReader, RefusesTextOverNineteenBytesWhole) {
    const std::string nineteen(19, 'a');
    EXPECT_EQ(read_all(nineteen + "\n"), Lines{nineteen});
    EXPECT_EQ(read_all(nineteen + "\r\n"), Lines{nineteen});  // the return is not text
    EXPECT_EQ(read_all(nineteen), Lines{nineteen});
    EXPECT_EQ(read_all(nineteen + "a\nmkt\n"), (Lines{"<too long>", "mkt"}));
    EXPECT_EQ(read_all(nineteen + "\r"), Lines{"<too long>"});  // kept return counts
    EXPECT_EQ(read_all(nineteen + "\r\r\n"), Lines{"<too long>"});
    EXPECT_EQ(read_all(std::string(5000, 'x') + "\nhelp"), (Lines{"<too long>", "help"}));
    EXPECT_EQ(read_all(std::string(100000, 'x')), Lines{"<too long>"});
}

TEST(LineReader, NulBytesCountTowardsTheLimitAndEndTheText) {
    using namespace std::string_literals;
    EXPECT_EQ(read_all("mkt\0xyz\n"s), Lines{"mkt"});
    EXPECT_EQ(read_all(std::string(20, '\0') + "\n"), Lines{"<too long>"});
    EXPECT_EQ(read_all(std::string(19, '\0') + "\n"), Lines{""});
}

TEST(LineReader, LinesSplitAcrossReadsAreWhole) {
    // Nineteen characters and a return, gathered a byte a read, still keep the return that
    // the line feed drops.
    const std::string input = "buy food 5\r\n" + std::string(30, 'y') + "\nsell food 2\n" +
                              std::string(19, 'z') + "\r\nmkt";
    const Lines expected = {"buy food 5", "<too long>", "sell food 2", std::string(19, 'z'), "mkt"};
    for (std::size_t chunk : {1, 2, 3, 7, 11, 4096}) {
        EXPECT_EQ(read_all(input, chunk), expected) << "chunk " << chunk;
    }
}

TEST(LineReader, BytesFromTheHighHalfPassThrough) {
    EXPECT_EQ(read_all("\xff\x80\xe9\n"), Lines{"\xff\x80\xe9"});
}

// A source that fails after its first bytes behaves as the end of input.
// Hands out `first` (when there is any), then fails with `error` on every later read.
class FailingSource final : public Source {
  public:
    FailingSource(std::string first, int error) : first_(std::move(first)), error_(error) {}
    long read(char* buffer, std::size_t) override {
        if (calls_++ > 0 || first_.empty()) {
            errno = error_;
            return -1;
        }
        std::memcpy(buffer, first_.data(), first_.size());
        return static_cast<long>(first_.size());
    }

  private:
    std::string first_;
    int error_;
    int calls_ = 0;
};

// A failed read is not the end of the input: the lines before it are played, a line it cut
// off is not, and the reader says why it stopped.
TEST(LineReader, AReadErrorIsAFailureNotTheEnd) {
    const struct {
        const char* first;
        int error;
        std::vector<std::string> lines;
    } cases[] = {
        {"mkt\nhel", EISDIR, {"mkt"}},
        {"mkt\n", EIO, {"mkt"}},
        {"", EBADF, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        FailingSource source(c.first, c.error);
        CapturedOutput captured;
        LineReader reader(source, captured.out());
        char line[WORD_LEN];
        for (const std::string& expected : c.lines) {
            ASSERT_EQ(reader.next_line("", line), LineStatus::Line);
            EXPECT_EQ(line, expected);
        }
        EXPECT_EQ(reader.next_line("", line), LineStatus::Failed);
        EXPECT_STREQ(line, "");
        EXPECT_EQ(reader.error(), c.error);
        EXPECT_EQ(reader.next_line("", line), LineStatus::Failed);  // and stays failed
    }
}

// Notes, at each read, what the player could see by then.
class WatchingSource final : public Source {
  public:
    WatchingSource(const MemorySink& screen, std::vector<std::string> reads)
        : screen_(screen), reads_(std::move(reads)) {}
    long read(char* buffer, std::size_t) override {
        seen.push_back(screen_.text);
        if (next_ == reads_.size()) return 0;
        const std::string& piece = reads_[next_++];
        std::memcpy(buffer, piece.data(), piece.size());
        return static_cast<long>(piece.size());
    }
    std::vector<std::string> seen;

  private:
    const MemorySink& screen_;
    std::vector<std::string> reads_;
    std::size_t next_ = 0;
};

// The prompt is on screen whenever the reader may wait, and only then is it flushed: lines
// already read are answered without a write each.
TEST(LineReader, FlushesTheOutputBeforeEachReadOnly) {
    MemorySink screen;
    Output out(screen);
    WatchingSource source(screen, {"mkt\nhel", "p\n"});
    LineReader reader(source, out);
    char line[WORD_LEN];
    out.write("first>");
    ASSERT_EQ(reader.next_line("", line), LineStatus::Line);  // reads "mkt\nhel"
    out.write("second>");
    ASSERT_EQ(reader.next_line("", line), LineStatus::Line);  // "hel" is here; "p" needs a read
    EXPECT_STREQ(line, "help");
    out.write("third>");
    EXPECT_EQ(reader.next_line("", line), LineStatus::End);
    EXPECT_EQ(source.seen,
              (std::vector<std::string>{"first>", "first>second>", "first>second>third>"}));
    EXPECT_EQ(screen.writes, 3);
}

// Output that cannot be written ends the input: nobody could see the prompt.
TEST(LineReader, AFailedFlushIsTheEndOfInput) {
    MemorySink screen;
    screen.fail = true;
    Output out(screen);
    StringSource source("mkt\n");
    LineReader reader(source, out);
    out.write("lost>");
    char line[WORD_LEN];
    EXPECT_EQ(reader.next_line("", line), LineStatus::End);
    EXPECT_STREQ(line, "");
}

}  // namespace
