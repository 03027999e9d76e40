// Command lines in the words the game's lookups resolve.
#include "planner/plan/lines.h"

#include <cmath>

#include "io/amounts.h"
#include "io/format.h"
#include "io/words.h"
#include "market/commodities.h"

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

std::string buy_line(std::uint16_t good, std::uint16_t count) {
    return "b " + goods_word(good) + " " + std::to_string(count);
}

std::string sell_line(std::uint16_t good, std::uint16_t count) {
    return "s " + goods_word(good) + " " + std::to_string(count);
}

std::string fuel_line(std::uint16_t tenths) {
    // The fuel command buys floor(10 * amount) tenths: the shown amount, nudged up by half a
    // tenth should the product of a decimal fall below the whole number it stands for.
    std::string amount = tenths_text(tenths);
    if (std::floor(10.0 * read_decimal_amount(amount.c_str())) != tenths) amount += "5";
    return "f " + amount;
}

std::string hop_line(const Galaxy& galaxy, const Hop& hop) {
    std::string name;
    for (const char* c = galaxy.systems[hop.to].name; *c != '\0'; ++c)
        name += lower_char(*c);
    return (hop.sneak ? "sn " : "j ") + name;
}

std::vector<std::string> stop_lines(const Galaxy& galaxy, const Purchase& aboard,
                                    const Purchase& bought, const Leg* leg,
                                    const std::vector<std::uint16_t>& fuel_bought) {
    std::vector<std::string> lines;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        if (aboard.count[g] != 0) lines.push_back(sell_line(g, aboard.count[g]));
    }
    if (leg == nullptr) return lines;
    if (!fuel_bought.empty() && fuel_bought[0] != 0) lines.push_back(fuel_line(fuel_bought[0]));
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        if (bought.count[g] != 0) lines.push_back(buy_line(g, bought.count[g]));
    }
    for (std::size_t h = 0; h < leg->hops.size(); ++h) {
        if (h > 0 && fuel_bought[h] != 0) lines.push_back(fuel_line(fuel_bought[h]));
        lines.push_back(hop_line(galaxy, leg->hops[h]));
    }
    return lines;
}

std::vector<std::vector<std::string>> run_stop_lines(const PlannedRun& run,
                                                     const std::vector<Purchase>& bought) {
    std::vector<std::vector<std::string>> lines;
    Purchase aboard = cargo_of(run.start.ship);
    for (std::uint16_t k = 0; k <= run.stops(); ++k) {
        const bool last = k == run.stops();
        const Purchase here = last ? Purchase{} : bought[k];
        lines.push_back(stop_lines(*run.galaxy, aboard, here, last ? nullptr : &run.legs[k],
                                   last ? std::vector<std::uint16_t>{} : run.fuel.bought[k]));
        aboard = here;
    }
    return lines;
}
