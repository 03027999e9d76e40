// The atlas's command line read by its table of options, and the usage and --help's list
// written from the same table.
#include "options.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "arguments/option_scan.h"
#include "arguments/text.h"

namespace {

// The columns of a terminal: the usage and the help fit them.
constexpr std::size_t WIDTH = 80;

constexpr bool takes_value(const OptionRow& row) {
    return row.kind != Kind::Flag && row.kind != Kind::Help && row.kind != Kind::Version;
}

// The words of a list, `between` separating them.
constexpr std::vector<std::string_view> words_of(std::string_view list, char between) {
    std::vector<std::string_view> words;
    while (!list.empty()) {
        const std::size_t end = std::min(list.find(between), list.size());
        if (end > 0) words.push_back(list.substr(0, end));
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return words;
}

// The row of the option called `name`, or OPTION_COUNT for none.
constexpr std::size_t row_named(std::string_view name) {
    for (std::size_t i = 0; i < OPTION_COUNT; ++i) {
        if (name == OPTIONS[i].name) return i;
    }
    return OPTION_COUNT;
}

// The table as the reader takes it: names and letters its own, every option it names a row,
// every value's kind with what the kind needs.
constexpr bool table_is_sound() {
    for (std::size_t i = 0; i < OPTION_COUNT; ++i) {
        const OptionRow& row = OPTIONS[i];
        if (row_named(row.name) != i) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (row.letter != 0 && OPTIONS[j].letter == row.letter) return false;
        }
        if (row.letter == ':' || row.letter == '?' || row.letter == '-') return false;
        if (takes_value(row) == (row.value[0] == '\0')) return false;
        if ((row.kind == Kind::Choice) == words_of(row.choices, '|').empty()) return false;
        if (row.value_optional && row.kind != Kind::Whole) return false;
        if (row.high < row.low || (row.cut && row.kind != Kind::Tenths)) return false;
        if ((row.formats & ANY_FORMAT) == 0) return false;
        if (row.needs[0] != '\0' && row_named(row.needs) == OPTION_COUNT) return false;
        for (std::string_view name : words_of(row.contradicts, ' ')) {
            if (row_named(name) == OPTION_COUNT) return false;
        }
    }
    return words_of(FORMAT_NAMES, '|').size() == 7 && (1u << 7) - 1 == ANY_FORMAT;
}
static_assert(table_is_sound(), "the table of options does not hold together");

// "a, b and c", or with another last joint ("a or b").
std::string listed(const std::vector<std::string_view>& words, const char* last_joint) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += i + 1 == words.size() ? last_joint : ", ";
        text += words[i];
    }
    return text;
}

// A number of the row's kind as its texts write it: tenths with one decimal, but nothing as 0.
std::string number_text(const OptionRow& row, std::uint64_t n) {
    if (row.kind != Kind::Tenths || n == 0) return std::to_string(n);
    return std::to_string(n / 10) + "." + std::to_string(n % 10);
}

}  // namespace

std::string row_text(const OptionRow& row, const char* text) {
    std::string out = text;
    const auto put = [&out](std::string_view name, const std::string& value) {
        for (std::size_t at; (at = out.find(name)) != std::string::npos;)
            out.replace(at, name.size(), value);
    };
    put("{low}", number_text(row, row.low));
    put("{high}", number_text(row, row.high));
    put("{default}", number_text(row, row.fallback));
    put("{alone}", number_text(row, row.alone));
    for (const LimitWord& limit : LIMIT_WORDS) {
        put(limit.name,
            limit.tenths ? std::to_string(limit.value / 10) + "." + std::to_string(limit.value % 10)
                         : std::to_string(limit.value));
    }
    return out;
}

namespace {

// The line refusing `value` for `row`; `above` where it is a number beyond the range.
std::string value_refused(const OptionRow& row, const char* value, bool above) {
    const std::string quoted = "'" + shown(value) + "'";
    if (row.said[0] != '\0') {
        return std::string(row.said) + " " + quoted +
               (row.wanted[0] != '\0' ? " is not " + row_text(row, row.wanted) : "");
    }
    std::string wanted = row_text(row, above && row.beyond[0] != '\0' ? row.beyond : row.wanted);
    if (wanted.empty() && row.kind == Kind::Choice)
        wanted = listed(words_of(row.choices, '|'), " or ");
    return std::string(row.name) + " " + quoted + " is not " + wanted;
}

// Records `value` for the option of row `index`, or says why it is refused.
std::optional<std::string> read_value(std::size_t index, const char* value, Settings& settings) {
    const OptionRow& row = OPTIONS[index];
    switch (row.kind) {
        case Kind::Text:
            settings.record(index, 0, value);
            return std::nullopt;
        case Kind::Choice: {
            const std::vector<std::string_view> choices = words_of(row.choices, '|');
            const auto at = std::find(choices.begin(), choices.end(), value);
            if (at == choices.end()) return value_refused(row, value, false);
            settings.record(index, static_cast<std::uint64_t>(at - choices.begin()), value);
            return std::nullopt;
        }
        case Kind::Whole: {
            const std::optional<std::uint64_t> n = whole_argument(value, row.high);
            if (!n || *n < row.low)
                return value_refused(row, value, !n && is_whole_argument(value));
            settings.record(index, *n);
            return std::nullopt;
        }
        case Kind::Tenths: {
            // Compared in the value's own unit, then cut to tenths as the game's fuel and cash
            // commands cut them.
            const std::optional<double> x = decimal_argument(value);
            if (!x || *x < static_cast<double>(row.low) / 10.0)
                return value_refused(row, value, false);
            const double high = static_cast<double>(row.high);
            if (*x > high / 10.0 && !row.cut) return value_refused(row, value, true);
            const double tenths = std::min(std::floor(*x * 10.0), high);
            settings.record(index, static_cast<std::uint64_t>(tenths));
            return std::nullopt;
        }
        case Kind::Flag:
        case Kind::Help:
        case Kind::Version:
            break;
    }
    settings.record(index, 1);
    return std::nullopt;
}

// The formats of `formats` by name, for a refusal: "--format run and run-json".
std::string formats_named(unsigned formats) {
    std::vector<std::string_view> names;
    const std::vector<std::string_view> all = words_of(FORMAT_NAMES, '|');
    for (std::size_t i = 0; i < all.size(); ++i) {
        if ((formats & (1u << i)) != 0) names.push_back(all[i]);
    }
    return "--format " + listed(names, " and ");
}

// The option as the usage and the help name it: "--galaxy", "-h, --help", "-o, --output".
std::string option_name(const OptionRow& row, const char* between) {
    const std::string word = std::string("--") + row.name;
    return row.letter != 0 ? std::string{'-', row.letter} + between + word : word;
}

// The value after the option's name: "N", "[K]", or nothing.
std::string value_name(const OptionRow& row, bool choices) {
    if (!takes_value(row)) return "";
    const std::string value = choices && row.kind == Kind::Choice ? row.choices : row.value;
    return " " + (row.value_optional ? "[" + value + "]" : value);
}

// The usage's bracket for a row, with the options that need it inside it.
std::string usage_item(std::size_t index) {
    const OptionRow& row = OPTIONS[index];
    // A letter that takes a value is shown alone, as it is typed: "-o FILE".
    std::string item = "[" +
                       (row.letter != 0 && takes_value(row) ? std::string{'-', row.letter}
                                                            : option_name(row, "|")) +
                       value_name(row, true);
    for (std::size_t i = 0; i < OPTION_COUNT; ++i) {
        if (std::string_view(OPTIONS[i].needs) == row.name) item += " " + usage_item(i);
    }
    return item + "]";
}

// `pieces` laid out in lines of WIDTH, a space between two on a line: the first goes on
// from column `at` of `text`, and each line after it is indented to `indent`.
void wrap_onto(std::string& text, std::size_t at, std::size_t indent,
               const std::vector<std::string>& pieces) {
    std::size_t column = at;
    for (const std::string& piece : pieces) {
        const std::size_t space = column == indent ? 0 : 1;
        if (space == 1 && column + 1 + piece.size() > WIDTH) {
            text += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (space == 1) {
            text += ' ';
            ++column;
        }
        text += piece;
        column += piece.size();
    }
    text += '\n';
}

}  // namespace

CommandLine read_command_line(int argc, char** argv) {
    CommandLine line;
    std::array<option, OPTION_COUNT + 1> words{};
    std::string letters = ":";  // a missing value answers ':'
    for (std::size_t i = 0; i < OPTION_COUNT; ++i) {
        const OptionRow& row = OPTIONS[i];
        const int has_value = !takes_value(row)    ? no_argument
                              : row.value_optional ? optional_argument
                                                   : required_argument;
        words[i] = {row.name, has_value, nullptr, LONG_ONLY + static_cast<int>(i)};
        if (row.letter == 0) continue;
        letters += row.letter;
        if (has_value != no_argument) letters += has_value == optional_argument ? "::" : ":";
    }
    auto refused = [&line](std::string why) {
        line.ask = CommandLine::Ask::Refusal;
        line.refusal = std::move(why);
        return line;
    };
    Settings& settings = line.settings;
    OptionScan scan(argc, argv, letters.c_str(), words.data());
    for (int answer; (answer = scan.next()) != -1;) {
        if (answer == '?') return refused("unrecognised argument '" + scan.refused() + "'");
        if (answer == ':') return refused("'" + scan.lacking() + "' needs a value");
        std::size_t index = static_cast<std::size_t>(answer - LONG_ONLY);
        if (answer < LONG_ONLY) {
            index = static_cast<std::size_t>(
                std::find_if(std::begin(OPTIONS), std::end(OPTIONS),
                             [answer](const OptionRow& row) { return row.letter == answer; }) -
                std::begin(OPTIONS));
        }
        const OptionRow& row = OPTIONS[index];
        if (row.kind == Kind::Help || row.kind == Kind::Version) {
            line.ask = row.kind == Kind::Help ? CommandLine::Ask::Help : CommandLine::Ask::Version;
            return line;
        }
        const char* value = optarg;
        // An optional number may follow as the next word ('--check 5').
        if (value == nullptr && row.value_optional) value = scan.take_value_if(is_whole_argument);
        if (value == nullptr) {
            settings.record(index, row.value_optional ? row.alone : 1);
            continue;
        }
        if (const std::optional<std::string> why = read_value(index, value, settings))
            return refused(*why);
    }
    if (const std::optional<std::string> stray = scan.stray())
        return refused("unrecognised argument '" + *stray + "'");

    // Options that mean nothing for the format asked for, or without what they are for.
    const unsigned format = settings.format();
    for (const OptionRow& row : OPTIONS) {
        if (!settings.given(row_named(row.name)) || (row.formats & format) != 0) continue;
        return refused(
            std::string("--") + row.name + " is for " +
            (row.formats_said[0] != '\0' ? row.formats_said : formats_named(row.formats)));
    }
    for (const OptionRow& row : OPTIONS) {
        if (!settings.given(row_named(row.name)) || row.needs[0] == '\0') continue;
        if (!settings.given(row_named(row.needs)))
            return refused(std::string("--") + row.name + " is for --" + row.needs + " runs");
    }
    for (const OptionRow& row : OPTIONS) {
        if (!settings.given(row_named(row.name))) continue;
        for (std::string_view other : words_of(row.contradicts, ' ')) {
            if (!settings.given(row_named(other))) continue;
            return refused("--" + std::string(other) + " has no use with --" + row.name +
                           (row.why[0] != '\0' ? std::string(": ") + row.why : ""));
        }
    }
    return line;
}

std::string usage_text() {
    static constexpr char START[] = "Usage: quorvantix-atlas";
    const std::size_t indent = sizeof START;  // the name and a space
    std::vector<std::string> options;
    std::vector<std::string> answers;  // on a line of their own
    for (std::size_t i = 0; i < OPTION_COUNT; ++i) {
        const OptionRow& row = OPTIONS[i];
        if (row.needs[0] != '\0') continue;  // inside the bracket of what it needs
        const bool answer = row.kind == Kind::Help || row.kind == Kind::Version;
        (answer ? answers : options).push_back(usage_item(i));
    }
    std::string text = START;
    wrap_onto(text, indent - 1, indent, options);
    text += std::string(indent, ' ');
    wrap_onto(text, indent, indent, answers);
    return text;
}

std::string option_list() {
    std::size_t widest = 0;
    for (const OptionRow& row : OPTIONS)
        widest = std::max(widest, (option_name(row, ", ") + value_name(row, false)).size());
    const std::size_t column = 2 + widest + 2;
    std::string text;
    for (const OptionRow& row : OPTIONS) {
        const std::string name = option_name(row, ", ") + value_name(row, false);
        text += "  " + name + std::string(column - 2 - name.size(), ' ');
        std::vector<std::string> words;
        const std::string help = row_text(row, row.help);
        for (std::string_view word : words_of(help, ' '))
            words.emplace_back(word);
        wrap_onto(text, column, column, words);
    }
    return text;
}
