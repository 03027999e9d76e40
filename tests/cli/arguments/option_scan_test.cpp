#include "arguments/option_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arguments/text.h"

namespace {

// Letters a and b answer and let the scan go on, so that a refused letter can stand anywhere
// in its word; o takes a value, as does the word "name"; "count" takes one that may be left
// out.
enum : int { ALL = LONG_ONLY, NAME, COUNT };
const option WORDS[] = {
    {"all", no_argument, nullptr, ALL},
    {"name", required_argument, nullptr, NAME},
    {"count", optional_argument, nullptr, COUNT},
    {nullptr, 0, nullptr, 0},
};

// The scan of `words` to its first refusal, or to its end: what it says of it.
struct Scanned {
    std::string said;   // "refused X", "lacking X", "stray X", or "" when all was taken
    std::string taken;  // the answers taken before, one letter each: a b o A(ll) N(ame) C(ount)
};

Scanned scan_of(std::vector<std::string> words) {
    words.insert(words.begin(), "program");
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    OptionScan scan(static_cast<int>(words.size()), argv.data(), ":abo:", WORDS);
    Scanned s;
    for (int answer; (answer = scan.next()) != -1;) {
        if (answer == '?') {
            s.said = "refused " + scan.refused();
            return s;
        }
        if (answer == ':') {
            s.said = "lacking " + scan.lacking();
            return s;
        }
        if (answer == COUNT && optarg == nullptr) {
            const char* value = scan.take_value_if(is_whole_argument);
            s.taken += std::string("C") + (value != nullptr ? value : "");
            continue;
        }
        s.taken += answer == ALL     ? 'A'
                   : answer == NAME  ? 'N'
                   : answer == COUNT ? 'C'
                                     : char(answer);
    }
    if (const auto stray = scan.stray()) s.said = "stray " + *stray;
    return s;
}

TEST(OptionScan, NamesWhatItRefusesAsTyped) {
    const struct {
        std::vector<std::string> words;
        std::string said;
        std::string taken;
    } cases[] = {
        {{"-x"}, "refused -x", ""},
        {{"-abx"}, "refused -x", "ab"},  // the letter alone, wherever it stands in its word
        {{"-xab"}, "refused -x", ""},
        {{"-a", "-bx", "-a"}, "refused -x", "ab"},
        // A letter beyond ASCII is its whole character; a byte that begins none is alone.
        {{"-\u00e9"}, "refused -\u00e9", ""},
        {{"-ab\u00e9"}, "refused -\u00e9", "ab"},
        {{"-a\u20acb"}, "refused -\u20ac", "a"},
        {{"-\xff", "extra"}, "refused -\\xff", ""},  // the byte ends its word: named, not 'extra'
        {{"-a\xc3", "extra"}, "refused -\\xc3", "a"},
        {{"-\xc3(", "extra"}, "refused -\\xc3", ""},
        {{"-\xc3", "-\u00e9"}, "refused -\\xc3", ""},  // not the next word's character
        // Arguments before it are passed over, and never named for it.
        {{"extra", "-\u00e9"}, "refused -\u00e9", ""},
        {{"one", "two", "-a\xff"}, "refused -\\xff", "a"},
        {{"one", "-a", "two", "-b\u00e9"}, "refused -\u00e9", "ab"},
        {{"-o", "-\u00e9", "-\u00e9"}, "refused -\u00e9", "o"},  // a value like the next word
        {{"-o-\xff", "-\xff"}, "refused -\\xff", "o"},
        // A long option is named whole, shown with its controls escaped.
        {{"--bogus"}, "refused --bogus", ""},
        {{"--all=1"}, "refused --all=1", ""},
        {{"--\xff\x1b[2J"}, "refused --\\xff\\e[2J", ""},
        {{"-\x1b"}, "refused -\\e", ""},
        // A value missing, and an argument left over.
        {{"-o"}, "lacking -o", ""},
        {{"-a", "--name"}, "lacking --name", "a"},
        {{"-a", "stray\r"}, "stray stray\\r", "a"},
        {{"--", "-a"}, "stray -a", ""},
        // A value that may be left out is the next word only where it is a number.
        {{"--count", "5"}, "", "C5"},
        {{"--count=6", "-a"}, "", "Ca"},
        {{"--count", "x"}, "stray x", "C"},
        {{"--count", "-a"}, "", "Ca"},
        {{"--name", "x", "-b"}, "", "Nb"},
        {{"-ab", "--all"}, "", "abA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const Scanned s = scan_of(c.words);
        EXPECT_EQ(s.said, c.said);
        EXPECT_EQ(s.taken, c.taken);
    }
}

// A program may read its command line more than once in a process (the atlas's fuzz target
// does): each scan starts afresh.
TEST(OptionScan, EachScanStartsAfresh) {
    EXPECT_EQ(scan_of({"-ab", "-x"}).said, "refused -x");
    EXPECT_EQ(scan_of({"-x"}).said, "refused -x");
    EXPECT_EQ(scan_of({"-a\u00e9"}).said, "refused -\u00e9");
    EXPECT_EQ(scan_of({"-b"}).said, "");
}

}  // namespace
