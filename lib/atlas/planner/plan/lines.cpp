// Command lines in the words the game's lookups resolve.
#include "planner/plan/lines.h"

#include <cmath>

#include "io/amounts.h"
#include "io/format.h"
#include "io/words.h"
#include "market/commodities.h"
#include "shell/commands.h"

std::string goods_word(std::uint16_t good) {
    const char* name = goods_table[good].name;
    std::string word;
    for (std::size_t i = 0; name[i] != '\0' && name[i] != ' '; ++i) {
        word += lower_char(name[i]);
        if (word.size() >= 2 && match_word(word.c_str(), goods_table, GOODS_COUNT) == good + 1)
            return word;
    }
    return word;  // every name is found by its first word; the loop returns before this
}

namespace {

// A command's line: its shortest word, then what it takes.
std::string command_line(Command command, const std::string& argument) {
    return std::string(shortest_word(command)) + " " + argument;
}

}  // namespace

std::string buy_line(std::uint16_t good, std::uint16_t count) {
    return command_line(Command::Buy, goods_word(good) + " " + std::to_string(count));
}

std::string sell_line(std::uint16_t good, std::uint16_t count) {
    return command_line(Command::Sell, goods_word(good) + " " + std::to_string(count));
}

std::string fuel_line(std::uint16_t tenths) {
    // The fuel command buys floor(10 * amount) tenths: the shown amount, nudged up by half a
    // tenth should the product of a decimal fall below the whole number it stands for.
    std::string amount = tenths_text(tenths);
    if (std::floor(10.0 * read_decimal_amount(amount.c_str())) != tenths) amount += "5";
    return command_line(Command::Fuel, amount);
}

std::string system_line(Command command, const Galaxy& galaxy, std::uint16_t system) {
    std::string name;
    for (const char* c = galaxy.systems[system].name; *c != '\0'; ++c)
        name += lower_char(*c);
    return command_line(command, name);
}

std::string hop_line(const Galaxy& galaxy, const Hop& hop) {
    return system_line(hop.sneak ? Command::Sneak : Command::Jump, galaxy, hop.to);
}

std::string step_line(const Galaxy& galaxy, const Step& step) {
    switch (step.kind) {
        case Step::Kind::Sell:
            return sell_line(step.good, step.count);
        case Step::Kind::Fuel:
            return fuel_line(step.count);
        case Step::Kind::Buy:
            return buy_line(step.good, step.count);
        case Step::Kind::Hop:
            break;
    }
    return hop_line(galaxy, step.hop);
}

std::vector<std::string> stop_lines(const Galaxy& galaxy, const Purchase& aboard,
                                    const Purchase& bought, const Leg* leg,
                                    const std::vector<std::uint16_t>& fuel_bought) {
    std::vector<std::string> lines;
    const auto write = [&](const Step& step) { lines.push_back(step_line(galaxy, step)); };
    walk_sales(aboard, write);
    if (leg != nullptr) walk_departure(bought, *leg, fuel_bought, write);
    return lines;
}

std::vector<std::vector<std::string>> run_stop_lines(const PlannedRun& run,
                                                     const std::vector<Purchase>& bought,
                                                     std::optional<std::uint16_t> through) {
    std::vector<std::vector<std::string>> lines(run.stops() + 1);
    std::uint16_t at = 0;
    walk_run(
        run, bought, through.value_or(run.stops()), [&](std::uint16_t k) { at = k; },
        [&](const Step& step) { lines[at].push_back(step_line(*run.galaxy, step)); });
    return lines;
}
