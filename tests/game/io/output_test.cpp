#include "io/output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "support/memory_sink.h"

namespace {

TEST(Output, HoldsEverythingUntilFlushed) {
    MemorySink sink;
    Output out(sink);
    out.print("\nCash :", Tenths{1000}, '>');
    EXPECT_EQ(sink.writes, 0);
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(sink.writes, 1);
    EXPECT_EQ(sink.text, "\nCash :100.0>");
    EXPECT_TRUE(out.flush());  // nothing more to hand over
    EXPECT_EQ(sink.writes, 1);
}

TEST(Output, PlainTextIsNeverAFormat) {
    MemorySink sink;
    Output out(sink);
    out.write("%s%n%%");
    out.write(std::string_view("a\0b", 3));
    out.print("%d", std::string_view("%x"));
    out.write_short("%p");
    out.flush();
    EXPECT_EQ(sink.text, std::string("%s%n%%a\0b%d%x%p", 15));
}

// Every way of writing, each a long run of lines that fills the buffer many times over: all
// of it arrives, in order, whatever the room left when a piece comes.
TEST(Output, LongOutputArrivesWholeAndInOrder) {
    const struct {
        const char* name;
        std::function<void(Output&, int)> write;
        std::function<std::string(int)> expected;
    } cases[] = {
        {"print", [](Output& o, int i) { o.print(i, ',', Tenths{i}, right<8>(i), " ;"); },
         [](int i) {
             char s[64];
             std::snprintf(s, sizeof s, "%d,%.1f%8d ;", i, i / 10.0, i);
             return std::string(s);
         }},
        {"write", [](Output& o, int i) { o.write(i % 2 ? "odd," : "even,"); },
         [](int i) { return std::string(i % 2 ? "odd," : "even,"); }},
        {"write_short",
         [](Output& o, int i) { o.write_short(std::string_view("abcdefghijklmnopqrstu", i % 22)); },
         [](int i) { return std::string("abcdefghijklmnopqrstu", i % 22); }},
        {"put", [](Output& o, int i) { o.put(static_cast<char>('a' + i % 26)); },
         [](int i) { return std::string(1, static_cast<char>('a' + i % 26)); }},
        // Four bytes a pair: a write ends exactly at the end of the buffer, and a character
        // comes next.
        {"put after a write", [](Output& o, int i) { i % 2 ? o.write("ab>") : o.put('<'); },
         [](int i) { return std::string(i % 2 ? "ab>" : "<"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySink sink;
        Output out(sink);
        std::string expected;
        for (int i = 0; i < 100000; ++i) {  // a single character each fills the buffer too
            c.write(out, i);
            expected += c.expected(i);
        }
        out.flush();
        EXPECT_EQ(sink.text, expected);
        EXPECT_GT(sink.writes, 1);
    }
}

// A text longer than the whole buffer still arrives whole, from each writer that takes one.
TEST(Output, TextLongerThanTheBufferArrivesWhole) {
    const std::string huge(200000, 'x');
    const std::string_view view(huge);
    const struct {
        const char* name;
        std::function<void(Output&)> write;
        std::string expected;
    } cases[] = {
        {"write", [&](Output& o) { o.write(view); }, huge},
        {"write_short", [&](Output& o) { o.write_short(view); }, huge},
        {"print", [&](Output& o) { o.print('<', view, '>'); }, "<" + huge + ">"},
        {"right", [&](Output& o) { o.print(right<200005>(view)); }, "     " + huge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySink sink;
        Output out(sink);
        out.write("start");
        c.write(out);
        out.flush();
        EXPECT_EQ(sink.text, "start" + c.expected);
    }
}

TEST(Output, AFailedWriteIsReportedFromThenOn) {
    MemorySink sink;
    sink.fail = true;
    Output out(sink);
    out.write("lost");
    EXPECT_FALSE(out.flush());
    sink.fail = false;
    out.write("also lost");
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(sink.text, "");
}

std::string shown(const std::function<void(Output&)>& write) {
    CapturedOutput captured;
    write(captured.out());
    return captured.take();
}

TEST(Output, PiecesAsTheGameShowsThem) {
    const std::int32_t most_negative = -2147483647 - 1;
    const char name[20] = "LAVE";               // a name in its field, the rest of it terminators
    const char full[4] = {'F', 'U', 'L', 'L'};  // a field with no terminator: all of it
    const struct {
        std::function<void(Output&)> write;
        const char* expected;
    } cases[] = {
        {[](Output& o) { o.print(Tenths{1000}); }, "100.0"},
        {[](Output& o) { o.print(Tenths{-5}); }, "-0.5"},
        {[](Output& o) { o.print(Tenths{0}); }, "0.0"},
        {[](Output& o) { o.print(Tenths{4}); }, "0.4"},
        {[&](Output& o) { o.print(Tenths{most_negative}); }, "-214748364.8"},
        {[](Output& o) { o.print(Tenths{2147483647}); }, "214748364.7"},
        {[](Output& o) { o.print(right<2>(5)); }, " 5"},
        {[](Output& o) { o.print(right<2>(15)); }, "15"},
        {[](Output& o) { o.print(right<2>(-5)); }, "-5"},
        {[](Output& o) { o.print(right<2>(123)); }, "123"},
        {[](Output& o) { o.print(static_cast<std::int16_t>(-25536)); }, "-25536"},
        {[&](Output& o) { o.print(most_negative); }, "-2147483648"},
        {[](Output& o) { o.print(std::uint16_t{65535}); }, "65535"},
        {[](Output& o) { o.print(4294967295u); }, "4294967295"},
        {[](Output& o) { o.print(0); }, "0"},
        {[](Output& o) { o.print(9, 10, 99, 100); }, "91099100"},
        {[&](Output& o) { o.print(name, '|'); }, "LAVE|"},
        {[&](Output& o) { o.print(full, '|'); }, "FULL|"},
        {[&](Output& o) { o.print(right<10>(name)); }, "      LAVE"},
        {[](Output& o) { o.print(right<15>(std::string_view("Corporate State"))); },
         "Corporate State"},
        {[](Output& o) { o.print(right<12>(std::string_view("Rich Ind"))); }, "    Rich Ind"},
        {[](Output& o) { o.print(right<4>(std::string_view("LONGERNAME"))); }, "LONGERNAME"},
        {[](Output& o) { o.print(Hex{0x80}); }, "80"},
        {[](Output& o) { o.print(Hex{0xB3}); }, "B3"},
        {[](Output& o) { o.print(Hex{0}); }, "0"},
        {[](Output& o) { o.print(Hex{0xFFFFFFFF}); }, "FFFFFFFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.write), c.expected);
}

// A run-time text of every length a short copy handles, and either side of it.
TEST(Output, ShortTextsOfEveryLength) {
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (std::size_t n = 0; n <= letters.size(); ++n) {
        const std::string_view text(letters.data(), n);
        EXPECT_EQ(shown([&](Output& o) { o.write_short(text); }), text) << n;
        EXPECT_EQ(shown([&](Output& o) { o.print('[', text, ']'); }), "[" + std::string(text) + "]")
            << n;
    }
}

// The game's numbers are defined by the printf formats "%.1f" (of tenths / 10), "%i" and
// "%2i"; the C library is the reference for them.
TEST(Output, NumbersMatchThePrintfFormats) {
    CapturedOutput captured;
    char expected[32];
    auto check = [&](std::int32_t v) {
        captured.out().print(Tenths{v});
        std::snprintf(expected, sizeof expected, "%.1f", v / 10.0);
        ASSERT_EQ(captured.take(), expected) << v;
        captured.out().print(right<2>(v));
        std::snprintf(expected, sizeof expected, "%2i", v);
        ASSERT_EQ(captured.take(), expected) << v;
        captured.out().print(v);
        std::snprintf(expected, sizeof expected, "%i", v);
        ASSERT_EQ(captured.take(), expected) << v;
    };
    for (std::int32_t v = -70000; v <= 70000; ++v)
        check(v);
    for (std::int32_t v : {2147483647, -2147483647 - 1, 123456789, -987654321, 1000000000})
        check(v);
}

}  // namespace
