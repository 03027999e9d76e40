/*
 * Checks the buffered output that the game prints through. Text and numbers gather in the Output
 * and reach its sink on a flush, or earlier when there is a lot of them, and a failed write stays
 * on record. The number tests print through a captured output and compare the text, first with
 * fixed strings and then with the C library.
 */
#include "shell/output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Counts each call, failed ones included, but keeps the text of successful writes only, so a test
// can tell an attempt from a delivery.
class RecordingSink final : public Sink {
  public:
    bool write(const char* data, std::size_t size) override {
        ++writes;
        if (fail) return false;
        text.append(data, size);
        return true;
    }
    int writes = 0;
    bool fail = false;
    std::string text;
};

TEST(Output, HoldsEverythingUntilFlushed) {
    RecordingSink sink;
    Output out(sink);
    out.write("\nCash :");
    out.write_tenths(1000);
    out.put('>');
    EXPECT_EQ(sink.writes, 0);
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(sink.writes, 1);
    EXPECT_EQ(sink.text, "\nCash :100.0>");
    // An empty buffer makes no call to the sink, so the count stays at 1.
    EXPECT_TRUE(out.flush());  // nothing more to hand over
    EXPECT_EQ(sink.writes, 1);
}

TEST(Output, PlainTextIsNeverAFormat) {
    RecordingSink sink;
    Output out(sink);
    out.write("%s%n%%");
    // The explicit length carries the zero byte through; a plain C string would end at it. The
    // total is 6 + 3 = 9 bytes.
    out.write(std::string_view("a\0b", 3));
    out.flush();
    EXPECT_EQ(sink.text, std::string("%s%n%%a\0b", 9));
}

TEST(Output, LongOutputArrivesWholeAndInOrder) {
    RecordingSink sink;
    Output out(sink);
    std::string expected;
    for (int i = 0; i < 50000; ++i) {
        out.write_int(i);
        out.put(',');
        expected += std::to_string(i) + ",";
    }
    out.flush();
    EXPECT_EQ(sink.text, expected);
    // More than one write shows that the text, 288890 bytes in all, was handed over in parts
    // before the final flush.
    EXPECT_GT(sink.writes, 1);
}

TEST(Output, AFailedWriteIsReportedFromThenOn) {
    RecordingSink sink;
    sink.fail = true;
    Output out(sink);
    out.write("lost");
    EXPECT_FALSE(out.flush());
    EXPECT_TRUE(out.failed());
    // The sink works again here, yet the flush still reports failure and nothing arrives: one
    // failure is final for this Output.
    sink.fail = false;
    out.write("also lost");
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(sink.text, "");
}

// Takes a plain function pointer, so the lambdas passed in must capture nothing.
std::string shown(void (*write)(Output&)) {
    CapturedOutput captured;
    write(captured.out());
    return captured.take();
}

TEST(Output, NumbersAsTheGameShowsThem) {
    EXPECT_EQ(shown([](Output& o) { o.write_tenths(1000); }), "100.0");
    EXPECT_EQ(shown([](Output& o) { o.write_tenths(-5); }), "-0.5");
    EXPECT_EQ(shown([](Output& o) { o.write_tenths(0); }), "0.0");
    EXPECT_EQ(shown([](Output& o) { o.write_tenths(4); }), "0.4");
    // The lowest 32-bit value has no positive counterpart in 32 bits, so its digits can't come
    // from simply negating it. It is spelt as a subtraction because 2147483648 doesn't fit an int.
    EXPECT_EQ(shown([](Output& o) { o.write_tenths(-2147483647 - 1); }), "-214748364.8");
    EXPECT_EQ(shown([](Output& o) { o.write_tenths(2147483647); }), "214748364.7");
    EXPECT_EQ(shown([](Output& o) { o.write_int(5, 2); }), " 5");
    EXPECT_EQ(shown([](Output& o) { o.write_int(15, 2); }), "15");
    EXPECT_EQ(shown([](Output& o) { o.write_int(-25536); }), "-25536");
    EXPECT_EQ(shown([](Output& o) { o.write_int(-2147483647 - 1); }), "-2147483648");
    // The format functions write into space reserved beforehand, and their return value tells
    // commit what was used.
    EXPECT_EQ(shown([](Output& o) { o.commit(Output::format_uint(o.reserve(16), 65535)); }),
              "65535");
    EXPECT_EQ(shown([](Output& o) { o.commit(Output::format_uint(o.reserve(16), 0)); }), "0");
    EXPECT_EQ(shown([](Output& o) { o.commit(Output::format_padded(o.reserve(32), "LAVE", 10)); }),
              "      LAVE");
    EXPECT_EQ(shown([](Output& o) {
                  o.commit(Output::format_padded(o.reserve(32), "Corporate State", 15));
              }),
              "Corporate State");
    // The width is a minimum: a longer name is printed whole.
    EXPECT_EQ(
        shown([](Output& o) { o.commit(Output::format_padded(o.reserve(32), "LONGERNAME", 4)); }),
        "LONGERNAME");
    EXPECT_EQ(shown([](Output& o) { o.write_hex(0x80); }), "80");
    EXPECT_EQ(shown([](Output& o) { o.write_hex(0xB3); }), "B3");
    EXPECT_EQ(shown([](Output& o) { o.write_hex(0); }), "0");
}

// The game's numbers are defined by the printf formats "%.1f" (of tenths / 10), "%i" and
// "%2i"; the C library is the reference for them.
TEST(Output, NumbersMatchThePrintfFormats) {
    CapturedOutput captured;
    char expected[32];
    auto check_tenths = [&](std::int32_t v) {
        captured.out().write_tenths(v);
        std::snprintf(expected, sizeof expected, "%.1f", v / 10.0);
        // A failed ASSERT returns from this lambda only, so the loops below carry on with the next
        // value.
        ASSERT_EQ(captured.take(), expected) << v;
    };
    auto check_int = [&](std::int32_t v) {
        captured.out().write_int(v, 2);
        std::snprintf(expected, sizeof expected, "%2i", v);
        ASSERT_EQ(captured.take(), expected) << v;
    };
    // The range goes past both the signed and the unsigned 16-bit limits on either side of zero.
    for (std::int32_t v = -70000; v <= 70000; ++v) {
        check_tenths(v);
        check_int(v);
    }
    for (std::int32_t v : {2147483647, -2147483647 - 1, 123456789, -987654321}) {
        check_tenths(v);
        check_int(v);
    }
}

TEST(CapturedOutput, TakeReturnsAndClears) {
    CapturedOutput captured;
    captured.out().write("one");
    EXPECT_EQ(captured.take(), "one");
    captured.out().write("two");
    EXPECT_EQ(captured.take(), "two");
}

}  // namespace
