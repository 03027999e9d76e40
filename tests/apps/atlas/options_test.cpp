// The atlas's command line, read by its table of options: what each command line asks for or
// why it is refused, and the table held to --help, the usage and the manual.
#include "options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

CommandLine read(std::vector<std::string> words) {
    words.insert(words.begin(), "quorvantix-atlas");
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    return read_command_line(static_cast<int>(words.size()), argv.data());
}

std::string joined(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words)
        line += (line.empty() ? "" : " ") + w;
    return line;
}

// Every refusal of the table's, worded as the atlas words it, the value shown as typed.
TEST(AtlasOptions, RefusalsSayWhy) {
    const struct {
        std::vector<std::string> words;
        std::string refusal;
    } cases[] = {
        // Values out of their range or not of their kind.
        {{"--galaxy", "9"}, "galaxy '9' is not 1 to 8"},
        {{"--galaxy=0"}, "galaxy '0' is not 1 to 8"},
        {{"--galaxy", "1.0"}, "galaxy '1.0' is not 1 to 8"},
        {{"--format", "xml"}, "unknown format 'xml'"},
        {{"--format", "RUN"}, "unknown format 'RUN'"},
        {{"--range", "-1"}, "range '-1' is not a distance of 0 or more"},
        {{"--range", "0x10"}, "range '0x10' is not a distance of 0 or more"},
        {{"--credits", "-0.1"}, "credits '-0.1' is not a sum of 0 or more"},
        {{"--credits", "214748364.8"},
         "credits '214748364.8' is not within the game's 214748364.7"},
        {{"--credits", "1e400"}, "credits '1e400' is not within the game's 214748364.7"},
        {{"--hold", "65536"}, "hold '65536' is not a whole number of tonnes, 0 to 65535"},
        {{"--hold", "-1"}, "hold '-1' is not a whole number of tonnes, 0 to 65535"},
        {{"--fuel", "7.05"}, "fuel '7.05' is not 0 to 7.0 light years"},
        {{"--fuel", "-0.1"}, "fuel '-0.1' is not 0 to 7.0 light years"},
        {{"--fluctuation", "256"}, "fluctuation '256' is not 0 to 255"},
        {{"--stops", "0"}, "stops '0' is not 1 to 8"},
        {{"--stops", "9"}, "stops '9' is not 1 to 8"},
        {{"--check=0"}, "check '0' is not a number of plays, 1 to 1000000"},
        {{"--check", "1000001"}, "check '1000001' is not a number of plays, 1 to 1000000"},
        {{"--check=1000001"}, "check '1000001' is not a number of plays, 1 to 1000000"},
        {{"--check", "18446744073709551616"},
         "check '18446744073709551616' is not a number of plays, 1 to 1000000"},
        {{"--seed", "18446744073709551616"},
         "seed '18446744073709551616' is not a whole number below 2^64"},
        {{"--generator", "glibc"}, "generator 'glibc' is not native or own"},
        // A whole number is decimal digits alone: a sign before them is refused, either sign,
        // and a signed word after --check is no number of plays but an argument of its own.
        {{"--galaxy", "+1"}, "galaxy '+1' is not 1 to 8"},
        {{"--galaxy=+2"}, "galaxy '+2' is not 1 to 8"},
        {{"--galaxy", "-1"}, "galaxy '-1' is not 1 to 8"},
        {{"--format", "run", "--hold", "+1"},
         "hold '+1' is not a whole number of tonnes, 0 to 65535"},
        {{"--format", "run", "--hold", "-0"},
         "hold '-0' is not a whole number of tonnes, 0 to 65535"},
        {{"--format", "run", "--stops", "+3"}, "stops '+3' is not 1 to 8"},
        {{"--format", "run", "--fluctuation", "-0"}, "fluctuation '-0' is not 0 to 255"},
        {{"--format", "run", "--check=+5"}, "check '+5' is not a number of plays, 1 to 1000000"},
        {{"--format", "run", "--check", "+5"}, "unrecognised argument '+5'"},
        {{"--format", "run", "--seed", "+1"}, "seed '+1' is not a whole number below 2^64"},
        {{"--format", "run", "--exact", "--detours", "+2"}, "detours '+2' is not 0 to 40"},
        {{"--galaxy", "\x1b[31m"}, "galaxy '\\e[31m' is not 1 to 8"},
        // The first refusal decides, before any answer after it.
        {{"--galaxy", "9", "--help"}, "galaxy '9' is not 1 to 8"},
        {{"--bogus", "-V"}, "unrecognised argument '--bogus'"},
        {{"-x"}, "unrecognised argument '-x'"},
        {{"--help=x"}, "unrecognised argument '--help=x'"},
        {{"-o"}, "'-o' needs a value"},
        {{"--output"}, "'--output' needs a value"},
        {{"--galaxy"}, "'--galaxy' needs a value"},
        {{"stray"}, "unrecognised argument 'stray'"},
        {{"--format", "run", "--check", "stray"}, "unrecognised argument 'stray'"},
        {{"--format", "run", "--check", "-5"}, "unrecognised argument '-5'"},
        // Options for other formats than the one asked for.
        {{"--stops", "2"}, "--stops is for --format run and run-json"},
        {{"--format", "json", "--loop"}, "--loop is for --format run and run-json"},
        {{"--format", "routes", "--sneak"}, "--sneak is for --format run and run-json"},
        {{"--format", "routes-json", "--check"}, "--check is for --format run and run-json"},
        {{"--format", "svg", "--seed", "3"}, "--seed is for --format run and run-json"},
        {{"--exact"}, "--exact is for --format run and run-json"},
        {{"--credits", "5"}, "--credits is for --format routes, routes-json, run and run-json"},
        {{"--format", "svg", "--hold", "5"},
         "--hold is for --format routes, routes-json, run and run-json"},
        {{"--format", "json", "--fuel", "5"},
         "--fuel is for --format routes, routes-json, run and run-json"},
        {{"--format", "csv", "--fluctuation", "5"},
         "--fluctuation is for --format routes, routes-json, run and run-json"},
        {{"--format", "run-json", "--range", "3"},
         "--range is for the other formats: a run goes as far as its jumps or sneaks"},
        // What an option needs, and what it contradicts, either way round.
        {{"--format", "run", "--generator", "own"}, "--generator is for --exact runs"},
        {{"--format", "run", "--exact", "--seed", "3"},
         "--seed has no use with --exact: its check replays one game"},
        {{"--format", "run", "--seed", "3", "--exact"},
         "--seed has no use with --exact: its check replays one game"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.words));
        const CommandLine line = read(c.words);
        EXPECT_EQ(line.ask, CommandLine::Ask::Refusal);
        EXPECT_EQ(line.refusal, c.refusal);
    }
}

// What is taken: numbers in their own units (tenths cut as the game's cash and fuel commands
// cut them), a choice by its place, an option alone by its default, the last of two.
TEST(AtlasOptions, ValuesAreTakenInTheirUnits) {
    const std::uint64_t NONE = std::numeric_limits<std::uint64_t>::max();
    const struct {
        std::vector<std::string> words;
        const char* option;
        std::uint64_t number;
    } cases[] = {
        {{"--galaxy", "8"}, "galaxy", 8},
        {{"--galaxy=02"}, "galaxy", 2},  // digits alone, leading zeros among them
        {{"--format", "run-json"}, "format", 6},
        {{"--format=svg"}, "format", 2},
        {{"--range", "6.99"}, "range", 69},
        {{"--range", "6553.5"}, "range", 65535},
        {{"--range", "6553.59"}, "range", 65535},
        {{"--range", "1e400"}, "range", 65535},  // the game's distances go no further
        {{"--range", "1e-400"}, "range", 0},
        {{"--range", "-0"}, "range", 0},
        {{"--format", "routes", "--credits", "214748364.7"}, "credits", 2147483647},
        {{"--format", "routes", "--credits", "99.99"}, "credits", 999},
        {{"--format", "routes", "--credits", "0"}, "credits", 0},
        {{"--format", "run", "--fuel", "7.0"}, "fuel", 70},
        {{"--format", "run", "--fuel", "+.5e1"}, "fuel", 50},
        {{"--format", "run", "--fuel", "-0"},
         "fuel",
         0},  // a distance or sum is the game's: signed
        {{"--format", "run", "--hold", "65535"}, "hold", 65535},
        {{"--format", "run", "--fluctuation", "0"}, "fluctuation", 0},
        {{"--format", "run", "--stops", "1", "--stops", "8"}, "stops", 8},
        {{"--format", "run", "--check"}, "check", 1000},
        {{"--format", "run", "--check", "7"}, "check", 7},
        {{"--format", "run", "--check", "1000000"}, "check", 1000000},
        {{"--format", "run", "--check=1000000"}, "check", 1000000},
        {{"--check", "--format", "run"}, "check", 1000},
        {{"--format", "run", "--seed", "18446744073709551615"}, "seed", NONE},
        {{"--format", "run", "--exact", "--generator", "own"}, "generator", 1},
        {{"--format", "run", "--exact", "--generator=native"}, "generator", 0},
        {{"--format", "run", "--loop"}, "loop", 1},
        {{"--format", "run"}, "loop", NONE},
        {{"-o", "x.csv"}, "output", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.words));
        const CommandLine line = read(c.words);
        ASSERT_EQ(line.ask, CommandLine::Ask::Document) << line.refusal;
        std::size_t row = 0;
        while (std::string(OPTIONS[row].name) != c.option)
            ++row;
        EXPECT_EQ(line.settings.number_or(row, NONE), c.number);
    }
    const CommandLine line = read({"--from", "la\tve", "-ofile", "--output", "other"});
    EXPECT_EQ(line.settings.text(opt("from")), "la\tve");  // as typed: shown only in messages
    EXPECT_EQ(line.settings.text(opt("output")), "other");
    EXPECT_EQ(read({}).settings.format(), CSV);
    EXPECT_EQ(read({"--format", "routes-json"}).settings.format(), ROUTES_JSON);
}

// The first option that answers or is refused decides; an argument left over does not stop an
// answer after it.
TEST(AtlasOptions, AnswersComeFirst) {
    const struct {
        std::vector<std::string> words;
        CommandLine::Ask ask;
    } cases[] = {
        {{"-h"}, CommandLine::Ask::Help},
        {{"--help", "--version"}, CommandLine::Ask::Help},
        {{"-Vh"}, CommandLine::Ask::Version},
        {{"-h", "--galaxy", "9"}, CommandLine::Ask::Help},
        {{"stray", "-V"}, CommandLine::Ask::Version},
        {{"--stops", "3", "-h"}, CommandLine::Ask::Help},  // for another format, but asked first
        {{"-x", "-h"}, CommandLine::Ask::Refusal},
        {{"--", "-h"}, CommandLine::Ask::Refusal},
        {{}, CommandLine::Ask::Document},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(c.words).ask, c.ask) << joined(c.words);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The words of a text, collapsed to single spaces, wherever its lines break.
std::string flat(const std::string& text) {
    std::istringstream in(text);
    std::string words;
    for (std::string w; in >> w;)
        words += (words.empty() ? "" : " ") + w;
    return words;
}

// The numbers a text states: its runs of digits, points and '^', without a point at the end.
std::set<std::string> numbers_in(const std::string& text) {
    std::set<std::string> numbers;
    std::string run;
    for (const char c : text + " ") {
        if ((c >= '0' && c <= '9') || c == '.' || c == '^') {
            run += c;
            continue;
        }
        while (!run.empty() && run.back() == '.')
            run.pop_back();
        if (!run.empty()) numbers.insert(run);
        run.clear();
    }
    return numbers;
}

// The ends of a row's range as its words must state them: in tenths with one decimal, a whole
// number in digits, and the largest 64-bit number as 2^64. A low of 0 for digits, and the
// high of a range that is cut, go without saying.
std::vector<std::string> range_said(const OptionRow& row) {
    auto said = [&](std::uint64_t n) -> std::string {
        if (row.kind == Kind::Tenths)
            return n == 0 ? "0" : std::to_string(n / 10) + "." + std::to_string(n % 10);
        if (n == std::numeric_limits<std::uint64_t>::max()) return "2^64";
        return std::to_string(n);
    };
    std::vector<std::string> ends;
    if (row.kind != Kind::Whole && row.kind != Kind::Tenths) return ends;
    if (row.low != 0 || row.kind == Kind::Tenths) ends.push_back(said(row.low));
    if (!row.cut) ends.push_back(said(row.high));
    return ends;
}

const std::map<std::string, std::string> man_options_paragraphs() {
    std::ifstream in(std::string(SOURCE_DIR) + "/man/quorvantix-atlas.6");
    std::map<std::string, std::string> paragraphs;  // by the first long name of its tag
    bool options = false;
    std::string* open = nullptr;
    bool tag_next = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".SH", 0) == 0) {
            options = line == ".SH OPTIONS";
            open = nullptr;
            continue;
        }
        if (!options) continue;
        if (line == ".TP") {
            tag_next = true;
            continue;
        }
        if (tag_next) {
            tag_next = false;
            const std::size_t at = line.find("\\-\\-");
            if (at == std::string::npos) {
                paragraphs["?" + line] = "";
                continue;
            }
            std::size_t end = at + 4;
            while (end < line.size() &&
                   ((line[end] >= 'a' && line[end] <= 'z') || line[end] == '-'))
                ++end;
            open = &paragraphs[line.substr(at + 4, end - at - 4)];
            continue;
        }
        if (line.rfind(".PP", 0) == 0) open = nullptr;
        if (open != nullptr) *open += line + "\n";
    }
    return paragraphs;
}

// --help lists the table: one paragraph a row in its order, the name and its value in the
// first column, the words in the second, every line within a terminal's 80 columns.
TEST(AtlasOptions, HelpListsTheTable) {
    const std::vector<std::string> lines = lines_of(option_list());
    std::vector<std::string> starts;  // each row's first line
    std::size_t column = 0;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 80u) << line;
        if (line.rfind("  -", 0) == 0) {
            starts.push_back(line);
            const std::size_t words = line.find_first_not_of(' ', line.find("  ", 2));
            if (column == 0) column = words;
            EXPECT_EQ(words, column) << line;
        } else {
            EXPECT_EQ(line.find_first_not_of(' '), column) << line;  // a paragraph goes on
        }
    }
    ASSERT_EQ(starts.size(), OPTION_COUNT);
    for (std::size_t i = 0; i < OPTION_COUNT; ++i) {
        const OptionRow& row = OPTIONS[i];
        std::string name = std::string("--") + row.name;
        if (row.letter != 0) name = std::string{'-', row.letter} + ", " + name;
        if (row.value[0] != '\0')
            name += row.value_optional ? std::string(" [") + row.value + "]"
                                       : std::string(" ") + row.value;
        EXPECT_EQ(starts[i].rfind("  " + name + " ", 0), 0u) << starts[i];
    }
    // Hand-read, the rows whose words are longest and whose names have most parts.
    const std::string list = option_list();
    EXPECT_NE(list.find("  --check [K]        play the run K times through the game, 1 to 1000000\n"
                        "                     (default 1000)\n"),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("  -o, --output FILE  write to FILE instead of standard output\n"),
              std::string::npos);
}

// The usage names every option once, with its value or its choices, an option inside the one
// it needs; the answers on a line of their own, the last.
TEST(AtlasOptions, UsageNamesTheTable) {
    const std::string usage = usage_text();
    const std::vector<std::string> lines = lines_of(usage);
    for (const std::string& line : lines)
        EXPECT_LE(line.size(), 80u) << line;
    EXPECT_EQ(lines.front().rfind("Usage: quorvantix-atlas [--galaxy N]", 0), 0u);
    EXPECT_EQ(lines.back(), std::string(24, ' ') + "[-h|--help] [-V|--version]");
    const std::string words = flat(usage);
    for (const char* item :
         {"[--format csv|json|svg|routes|routes-json|run|run-json]", "[--from NAME]",
          "[--range LY]", "[--credits CR]", "[--hold T]", "[--fuel LY]", "[--fluctuation F]",
          "[--stops N]", "[--loop]", "[--sneak]", "[--check [K]]", "[--seed S]",
          "[--exact [--generator native|own] [--detours N]]", "[--after FILE]", "[-o FILE]"})
        EXPECT_NE(words.find(item), std::string::npos) << item << " in " << words;
    for (const OptionRow& row : OPTIONS) {
        std::string name = std::string("--") + row.name;
        if (row.letter != 0)
            name = row.value[0] != '\0' ? std::string{'-', row.letter}
                                        : std::string{'-', row.letter} + "|" + name;
        const std::size_t first = words.find("[" + name);
        EXPECT_NE(first, std::string::npos) << name;
        EXPECT_EQ(words.find("[" + name, first + 1), std::string::npos) << name << " twice";
    }
}

// The texts' numbers are the table's and the planner's, put in where the texts name them.
TEST(AtlasOptions, TheTextsTakeTheirNumbersFromTheTable) {
    EXPECT_EQ(row_text(OPTIONS[opt("galaxy")], OPTIONS[opt("galaxy")].help),
              "the galaxy, 1 to 8 (default 1)");
    EXPECT_EQ(row_text(OPTIONS[opt("credits")], OPTIONS[opt("credits")].help),
              "the ship's cash, for routes and runs, 0 to 214748364.7 (default 100.0)");
    EXPECT_EQ(row_text(OPTIONS[opt("loop")], OPTIONS[opt("loop")].help),
              "the run ends where it started (2 to 8 stops)");
    EXPECT_EQ(row_text(OPTIONS[opt("sneak")], OPTIONS[opt("sneak")].help),
              "every hop a sneak: free, up to 66.6 LY");
    for (const OptionRow& row : OPTIONS) {
        for (const char* text : {row.help, row.wanted, row.beyond, row.why, row.formats_said})
            EXPECT_EQ(row_text(row, text).find('{'), std::string::npos) << row.name << ": " << text;
    }
}

// Each number's range is stated where a user reads of it: its words in --help, its refusal,
// and its paragraph in the manual, which has one for every option of the table and none other.
TEST(AtlasOptions, RangesAreStatedInTheHelpTheRefusalsAndTheManual) {
    const std::map<std::string, std::string> manual = man_options_paragraphs();
    for (const OptionRow& row : OPTIONS) {
        SCOPED_TRACE(row.name);
        const auto paragraph = manual.find(row.name);
        ASSERT_NE(paragraph, manual.end()) << "no paragraph in the manual's OPTIONS";
        const std::string refusal = row_text(row, row.wanted) + " " + row_text(row, row.beyond);
        const std::string help = row_text(row, row.help);
        for (const std::string& end : range_said(row)) {
            EXPECT_EQ(numbers_in(help).count(end), 1u) << end << " in --help: " << help;
            EXPECT_EQ(numbers_in(refusal).count(end), 1u) << end << " in the refusal: " << refusal;
            EXPECT_EQ(numbers_in(paragraph->second).count(end), 1u)
                << end << " in the manual: " << paragraph->second;
        }
    }
    for (const auto& [name, words] : manual) {
        bool known = false;
        for (const OptionRow& row : OPTIONS)
            known = known || name == row.name;
        EXPECT_TRUE(known) << "the manual's OPTIONS has --" << name << ", the table has not";
    }
    // The rule read by hand on two rows.
    EXPECT_EQ(range_said(OPTIONS[opt("credits")]), (std::vector<std::string>{"0", "214748364.7"}));
    EXPECT_EQ(range_said(OPTIONS[opt("seed")]), (std::vector<std::string>{"2^64"}));
}

}  // namespace
