// The atlas's options, one row each: what it takes, the formats it is for, what it needs or
// contradicts, and what --help and a refusal say of it. The scan, every refusal of an option,
// the usage and --help's list come from the table, so an option is its row and its use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "galaxy/galaxy.h"
#include "market/commodities.h"
#include "navigation/travel.h"
#include "planner/report/report.h"
#include "planner/run/run.h"
#include "shell/new_game.h"
#include "ship/ship.h"
#include "trade/trading.h"

// The formats, one bit each in the order of their names.
enum Format : unsigned {
    CSV = 1,
    JSON = 2,
    SVG = 4,
    ROUTES = 8,
    ROUTES_JSON = 16,
    RUN = 32,
    RUN_JSON = 64,
};
inline constexpr const char* FORMAT_NAMES = "csv|json|svg|routes|routes-json|run|run-json";
inline constexpr unsigned ANY_FORMAT = 127;
inline constexpr unsigned RUN_FORMATS = RUN | RUN_JSON;
inline constexpr unsigned SHIP_FORMATS = ROUTES | ROUTES_JSON | RUN | RUN_JSON;

enum class Kind : std::uint8_t {
    Flag,     // given or not
    Text,     // any word: a name, a file
    Choice,   // one of the words of `choices`, kept as its place among them
    Whole,    // a whole number of digits, `low` to `high`
    Tenths,   // a decimal in the game's syntax, kept in tenths rounded down, `low` to `high`
    Help,     // answered at once with the usage and this list
    Version,  // answered at once with the version
};

struct OptionRow {
    const char* name;  // the long form, without its dashes
    char letter = 0;   // the short form, if any
    Kind kind = Kind::Flag;
    const char* value = "";    // the value's name in the usage and --help
    const char* choices = "";  // Choice: its words, '|' between them
    std::uint64_t low = 0;     // Whole and Tenths: the range, Tenths in tenths
    std::uint64_t high = 0;
    std::uint64_t fallback = 0;   // Whole and Tenths: the value where the option is not given
    bool cut = false;             // Tenths: a value beyond `high` is `high`, not refused
    bool value_optional = false;  // alone it means `alone`; a number may follow as a word
    std::uint64_t alone = 0;
    unsigned formats = ANY_FORMAT;  // what it is for; refused with any other format
    const char* needs = "";         // an option it is for, refused without it
    const char* contradicts = "";   // options refused beside it, a space between names
    const char* why = "";           // ... and why
    // A refusal of a value: "NAME 'VALUE' is not WANTED" (a Choice's words by default), or
    // "SAID 'VALUE'" where the row says it so. In these texts and the help, {low}, {high} and
    // {default} stand for the row's numbers as the option's kind writes them, and the names of
    // LIMIT_WORDS for the limits they name, so that no number is typed twice.
    const char* said = "";
    const char* wanted = "";
    const char* beyond = "";        // what a value above the range is not, if not WANTED
    const char* formats_said = "";  // the formats it is for, in other words than their list
    const char* help = "";          // what --help says of it
};

// The limits that option texts name beside their own numbers.
struct LimitWord {
    const char* name;
    std::uint64_t value;
    bool tenths;  // written with one decimal
};
inline constexpr LimitWord LIMIT_WORDS[] = {
    {"{loop_stops}", LEAST_LOOP_STOPS, false},
    {"{most_stops}", MOST_STOPS, false},
    {"{sneak_reach}", SNEAK_FUEL, true},
    {"{markets}", FLUCTUATIONS, false},
    {"{detours_of_one_stop}", DEFAULT_DETOURS[1], false},
};

inline constexpr OptionRow OPTIONS[] = {
    {.name = "galaxy",
     .kind = Kind::Whole,
     .value = "N",
     .low = 1,
     .high = GALAXY_COUNT,
     .fallback = NEW_GAME_GALAXY,
     .wanted = "{low} to {high}",
     .help = "the galaxy, {low} to {high} (default {default})"},
    {.name = "format",
     .kind = Kind::Choice,
     .value = "F",
     .choices = FORMAT_NAMES,
     .said = "unknown format",
     .help = "csv (default), json: every system with its report, description and price "
             "ranges; svg: a star chart; routes: the goods worth carrying from the --from "
             "system, as a table; routes-json: the same as JSON; run: the best trade run for "
             "the ship, as a table; run-json: the same as JSON"},
    {.name = "from",
     .kind = Kind::Text,
     .value = "NAME",
     .help = "the system to start from: a whole name, a start of one as the game's lookup "
             "takes it, or #N for system N (default: system 7, where a game starts: Lave in "
             "galaxy 1)"},
    {.name = "range",
     .kind = Kind::Tenths,
     .value = "LY",
     .high = UINT16_MAX,  // the game's distances go no further
     .fallback = TANK_SIZE,
     .cut = true,
     .formats = CSV | JSON | SVG | ROUTES | ROUTES_JSON,
     .wanted = "a distance of {low} or more",
     .formats_said = "the other formats: a run goes as far as its jumps or sneaks",
     .help = "how far routes and the chart reach, {low} or more (default {default}, a full "
             "tank)"},
    {.name = "credits",
     .kind = Kind::Tenths,
     .value = "CR",
     .high = CASH_MAX,
     .fallback = NEW_GAME_CASH,
     .formats = SHIP_FORMATS,
     .wanted = "a sum of {low} or more",
     .beyond = "within the game's {high}",
     .help = "the ship's cash, for routes and runs, {low} to {high} (default {default})"},
    {.name = "hold",
     .kind = Kind::Whole,
     .value = "T",
     .high = UINT16_MAX,
     .fallback = NEW_GAME_HOLD,
     .formats = SHIP_FORMATS,
     .wanted = "a whole number of tonnes, {low} to {high}",
     .help = "its free hold in tonnes, {low} to {high} (default {default})"},
    {.name = "fuel",
     .kind = Kind::Tenths,
     .value = "LY",
     .high = TANK_SIZE,
     .fallback = NEW_GAME_FUEL,
     .formats = SHIP_FORMATS,
     .wanted = "{low} to {high} light years",
     .help = "the fuel in its tank, {low} to {high} (default {default})"},
    {.name = "fluctuation",
     .kind = Kind::Whole,
     .value = "F",
     .high = FLUCTUATIONS - 1,
     .fallback = NEW_GAME_FLUCTUATION,
     .formats = SHIP_FORMATS,
     .wanted = "{low} to {high}",
     .help = "the market found at the --from system, {low} to {high} (default: for routes, any "
             "of the {markets}; for runs, {default}, a new game's)"},
    {.name = "stops",
     .kind = Kind::Whole,
     .value = "N",
     .low = LEAST_STOPS,
     .high = MOST_STOPS,
     .fallback = DEFAULT_STOPS,
     .formats = RUN_FORMATS,
     .wanted = "{low} to {high}",
     .help = "a run's trading stops after the start, {low} to {high} (default {default})"},
    {.name = "loop",
     .formats = RUN_FORMATS,
     .help = "the run ends where it started ({loop_stops} to {most_stops} stops)"},
    {.name = "sneak",
     .formats = RUN_FORMATS,
     .help = "every hop a sneak: free, up to {sneak_reach} LY"},
    {.name = "check",
     .kind = Kind::Whole,
     .value = "K",
     .low = 1,
     .high = MOST_CHECK_PLAYS,
     .value_optional = true,
     .alone = DEFAULT_CHECK_PLAYS,
     .formats = RUN_FORMATS,
     .wanted = "a number of plays, {low} to {high}",
     .help = "play the run K times through the game, {low} to {high} (default {alone})"},
    {.name = "seed",
     .kind = Kind::Whole,
     .value = "S",
     .high = std::numeric_limits<std::uint64_t>::max(),
     .fallback = DEFAULT_CHECK_SEED,
     .formats = RUN_FORMATS,
     .wanted = "a whole number below 2^64",
     .help = "the seed of the check's arrivals, a whole number below 2^64 (default {default})"},
    {.name = "exact",
     .formats = RUN_FORMATS,
     .contradicts = "seed",
     .why = "its check replays one game",
     .help = "the best run with every arrival's market known: from a new game, or from the "
             "game --after leaves"},
    {.name = "generator",
     .kind = Kind::Choice,
     .value = "G",
     .choices = "native|own",
     .formats = RUN_FORMATS,
     .needs = "exact",
     .help = "with --exact: native (default), or own, the game's after rand"},
    {.name = "detours",
     .kind = Kind::Whole,
     .value = "N",
     .high = MOST_DETOURS,
     .formats = RUN_FORMATS,
     .needs = "exact",
     .wanted = "{low} to {high}",
     .help = "with --exact: each leg by its fewest hops or up to N more, {low} to {high} "
             "(default: {detours_of_one_stop} for 1 or 2 stops, fewer for more; see the "
             "manual)"},
    {.name = "after",
     .kind = Kind::Text,
     .value = "FILE",
     .formats = SHIP_FORMATS,
     .contradicts = "from credits hold fuel galaxy fluctuation generator",
     .why = "the game's lines set it",
     .help = "plan from where the game stands after the lines in FILE (- for standard "
             "input), from a new game"},
    {.name = "output",
     .letter = 'o',
     .kind = Kind::Text,
     .value = "FILE",
     .help = "write to FILE instead of standard output"},
    {.name = "help", .letter = 'h', .kind = Kind::Help, .help = "show this text and exit"},
    {.name = "version", .letter = 'V', .kind = Kind::Version, .help = "show the version and exit"},
};
inline constexpr std::size_t OPTION_COUNT = std::size(OPTIONS);

// The row of the option called `name`; a name that no row has does not compile.
consteval std::size_t opt(std::string_view name) {
    for (std::size_t i = 0; i < OPTION_COUNT; ++i) {
        if (name == OPTIONS[i].name) return i;
    }
    throw "no option of that name";
}

// The values of the options given, by row; the last of an option given twice.
class Settings {
  public:
    bool given(std::size_t row) const { return values_[row].given; }
    // The option's number (a Choice's place), or `otherwise` where it was not given.
    std::uint64_t number_or(std::size_t row, std::uint64_t otherwise) const {
        return given(row) ? values_[row].number : otherwise;
    }
    // A number's value, given or the row's fallback.
    std::uint64_t number(std::size_t row) const { return number_or(row, OPTIONS[row].fallback); }
    std::optional<std::string> text(std::size_t row) const {
        if (!given(row)) return std::nullopt;
        return values_[row].text;
    }
    // The format asked for, csv where none was.
    Format format() const { return static_cast<Format>(1u << number_or(opt("format"), 0)); }

    void record(std::size_t row, std::uint64_t number, std::string text = {}) {
        values_[row] = {true, number, std::move(text)};
    }

  private:
    struct Value {
        bool given = false;
        std::uint64_t number = 0;
        std::string text;
    };
    std::array<Value, OPTION_COUNT> values_{};
};

// What a command line asks for: a document with its settings, or an answer of its own.
struct CommandLine {
    enum class Ask { Document, Help, Version, Refusal };
    Ask ask = Ask::Document;
    Settings settings;
    std::string refusal;  // for a Refusal: the line saying why, without the program's name
};

// The command line read by the table: the first option that answers (--help, --version) or is
// refused decides; then an argument left over, an option for another format, one without the
// option it needs and one beside an option it contradicts are refused, in the table's order.
CommandLine read_command_line(int argc, char** argv);

// One of a row's texts with its numbers put in (see OptionRow).
std::string row_text(const OptionRow& row, const char* text);

// The usage, the table's options in brackets; and --help's list of them, one paragraph each.
std::string usage_text();
std::string option_list();
