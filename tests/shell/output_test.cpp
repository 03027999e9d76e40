#include "shell/output.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
    out.print("%.1f", 100.0);
    out.put('>');
    EXPECT_EQ(sink.writes, 0);
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(sink.writes, 1);
    EXPECT_EQ(sink.text, "\nCash :100.0>");
    EXPECT_TRUE(out.flush());  // nothing more to hand over
    EXPECT_EQ(sink.writes, 1);
}

TEST(Output, PlainTextIsNeverAFormat) {
    RecordingSink sink;
    Output out(sink);
    out.write("%s%n%%");
    out.write(std::string_view("a\0b", 3));
    out.flush();
    EXPECT_EQ(sink.text, std::string("%s%n%%a\0b", 9));
}

TEST(Output, LongOutputArrivesWholeAndInOrder) {
    RecordingSink sink;
    Output out(sink);
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        out.print("%i,", i);
        expected += std::to_string(i) + ",";
    }
    out.flush();
    EXPECT_EQ(sink.text, expected);
    EXPECT_GT(sink.writes, 1);
}

TEST(Output, AFailedWriteIsReportedFromThenOn) {
    RecordingSink sink;
    sink.fail = true;
    Output out(sink);
    out.write("lost");
    EXPECT_FALSE(out.flush());
    EXPECT_TRUE(out.failed());
    sink.fail = false;
    out.write("also lost");
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(sink.text, "");
}

TEST(CapturedOutput, TakeReturnsAndClears) {
    CapturedOutput captured;
    captured.out().write("one");
    EXPECT_EQ(captured.take(), "one");
    captured.out().write("two");
    EXPECT_EQ(captured.take(), "two");
}

}  // namespace
