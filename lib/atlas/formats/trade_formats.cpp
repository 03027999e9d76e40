// Writing the trade routes for a ship and the planned runs, as tables and as JSON.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "formats/formats.h"
#include "galaxy/distance.h"
#include "io/format.h"
#include "market/commodities.h"
#include "market/market_generation.h"
#include "planner/plan/lines.h"
#include "trade/trading.h"

namespace {

// The same as the game shows cash, one decimal; planned sums may pass the game's range.
std::string cash_text(std::int64_t tenths) {
    // The sign is taken off first because / and % keep it in C++: -5 would otherwise come out as
    // "0.-5" instead of "-0.5".
    const std::int64_t whole = tenths < 0 ? -tenths : tenths;
    return (tenths < 0 ? "-" : "") + std::to_string(whole / 10) + "." + std::to_string(whole % 10);
}
// Takes a mean in tenths and rounds it to a whole tenth, halves away from zero: 1234.5 becomes
// 1235 and prints as "123.5".
std::string mean_text(double tenths) {
    return cash_text(std::llround(tenths));
}

// The name is handed out as a pointer, not a copy, so the galaxy must outlive its use; `system`
// must be a valid index into the systems.
const char* name_of(const Galaxy& galaxy, std::uint16_t system) {
    return galaxy.systems[system].name;
}

// Rounds to a whole percent, so 0.126 gives "13%" and a share under half a percent gives "0%";
// share_words handles that last case where it matters.
std::string percent(double share) {
    return std::to_string(static_cast<int>(std::lround(share * 100))) + "%";
}

// "1 jump", "3 jumps", "2 sneaks".
std::string hops_text(std::uint16_t count, bool sneak) {
    return std::to_string(count) + (sneak ? " sneak" : " jump") + (count == 1 ? "" : "s");
}

// Cash and fuel are held in tenths and the hold in whole tonnes, hence the three different
// conversions.
std::string ship_words(const Ship& ship) {
    return cash_text(ship.cash) + " credits, " + std::to_string(ship.holdspace) +
           " t of hold free and " + tenths_text(ship.fuel) + " LY in the tank";
}

// "16 t Food, 2 kg Gold"; "nothing".
std::string cargo_words(const Purchase& p) {
    std::string words;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        if (p.count[g] == 0) continue;
        if (!words.empty()) words += ", ";
        words += std::to_string(p.count[g]) + " " + unit_name(g) + " " + goods_name(g);
    }
    return words.empty() ? "nothing" : words;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Routes

std::string routes_table(const Galaxy& galaxy, std::uint16_t galaxy_number, std::uint16_t home,
                         const ShipRouteOptions& options) {
    const TravelMap jumps(galaxy, false), sneaks(galaxy, true);
    const std::vector<ShipRoute> routes = ship_routes(jumps, sneaks, home, options);
    // This ship exists only to be put into words: ship_words reads these three fields, and the
    // rest stay zero.
    Ship ship{};
    ship.cash = options.cash;
    ship.holdspace = options.hold;
    ship.fuel = options.tank;
    std::string table =
        "Trade routes from " + std::string(name_of(galaxy, home)) + " (galaxy " +
        std::to_string(galaxy_number) + ") to the systems within " + tenths_text(options.range) +
        " LY, for a ship\nwith " + ship_words(ship) +
        (options.here ? ", at the market found there.\n" : ", at any market there.\n");
    table +=
        "Prices and margins are in credits a unit. A market's prices move with each arrival:\n"
        "'buy here' and 'sell there' give the lowest and highest price the market can show,\n"
        "and the margin is what a unit earns in the worst case, on the mean, and at best.\n"
        "'stock' is what the market here offers. 'total' is what the ship earns in all on the\n"
        "mean, as many units as its cash, its hold and the stock allow, less 'fuel', the credits\n"
        "of the fuel the way burns; 'way' is one jump, several jumps each within a tank, or\n"
        "sneaks where no jumps reach. Most total first.\n\n";
    // The column widths below add up to 119 characters and a line break. They are minimums, so a
    // long value pushes the line wider, and snprintf cuts at 199 characters rather than overrun
    // the buffer.
    char line[200];
    // The headings use the same widths as the row format in the loop; change both together or the
    // columns no longer line up.
    std::snprintf(line, sizeof line,
                  "%-10s %5s %-8s %6s  %-13s%-4s %-6s %-13s %-13s %7s %7s %7s %8s\n", "to", "LY",
                  "way", "fuel", "good", "unit", "stock", "buy here", "sell there", "worst", "mean",
                  "best", "total");
    table += line;
    bool any_hidden = false;
    for (const ShipRoute& r : routes) {
        const std::string to = std::string(name_of(galaxy, r.to)) + (r.hidden ? "*" : "");
        // Remembers whether a star was printed, so that the footnote explaining it appears only
        // when some row needs it.
        any_hidden = any_hidden || r.hidden;
        // A nonzero jump count decides first, and sneaks are looked at only when there are no
        // jumps. A single hop is written without its number, so the column reads "jump" rather
        // than "1 jump", and "3 jumps" for more.
        const std::string way = r.jumps == 1    ? "jump"
                                : r.jumps > 0   ? hops_text(r.jumps, false)
                                : r.sneaks == 1 ? "sneak"
                                                : hops_text(r.sneaks, true);
        // When both ends agree, as they do when the market is known, one figure is printed instead
        // of a range: 12 and 12 give "12", 12 and 20 give "12-20". The buying price below does the
        // same.
        const std::string stock = r.stock_low == r.stock_high ? std::to_string(r.stock_low)
                                                              : std::to_string(r.stock_low) + "-" +
                                                                    std::to_string(r.stock_high);
        const std::string buys = r.buy_low == r.buy_high
                                     ? tenths_text(r.buy_low)
                                     : tenths_text(r.buy_low) + "-" + tenths_text(r.buy_high);
        const std::string sells = tenths_text(r.sell_low) + "-" + tenths_text(r.sell_high);
        // The strings made inside this call live until the whole statement ends, so their c_str()
        // pointers stay valid while snprintf reads them.
        std::snprintf(
            line, sizeof line, "%-10s %5s %-8s %6s  %-13s%-4s %-6s %-13s %-13s %7s %7s %7s %8s\n",
            to.c_str(), tenths_text(r.distance).c_str(), way.c_str(),
            tenths_text(static_cast<std::int32_t>(fuel_cost(r.fuel_distance))).c_str(),
            goods_name(r.good).c_str(), unit_name(r.good).c_str(), stock.c_str(), buys.c_str(),
            sells.c_str(), tenths_text(r.worst).c_str(), tenths_text(r.mean).c_str(),
            tenths_text(r.best).c_str(), mean_text(r.total).c_str());
        table += line;
    }
    if (any_hidden) {
        table +=
            "\n* Typed here, its name finds another system, whose name begins the same way: the\n"
            "  way goes round by a system from which the name finds this one.\n";
    }
    return table;
}

// ---------------------------------------------------------------------------------------
// Runs

namespace {

// How the way to a stop goes, in words: "2 jumps by way of ZAONCE, 9.6 LY straight, 3.4 LY of
// fuel to buy".
std::string leg_words(const PlannedRun& run, std::uint16_t k) {
    const Galaxy& galaxy = *run.galaxy;
    // Stops count from 0 at the start and legs from 0 for the first trip, so the leg that arrives
    // at stop k is legs[k - 1], and k must be at least 1.
    const Leg& leg = run.legs[k - 1];
    // The first hop speaks for the whole leg, which must therefore have at least one hop and not
    // mix jumps with sneaks.
    const bool sneak = leg.hops.front().sneak;
    std::string words = hops_text(static_cast<std::uint16_t>(leg.hops.size()), sneak);
    if (leg.hops.size() > 1) {
        words += " by way of ";
        // The last hop is left out because it lands on the stop itself, which the caller has
        // already named. A leg of three hops lists the systems where the first two land.
        for (std::size_t h = 0; h + 1 < leg.hops.size(); ++h)
            words += std::string(h == 0 ? "" : ", ") + name_of(galaxy, leg.hops[h].to);
    }
    // This is the direct distance between the two ends of the leg, not the sum of its hops, so it
    // can be more than a tank.
    words += ", " + tenths_text(system_distance(galaxy.systems[leg.from], galaxy.systems[leg.to])) +
             " LY straight";
    // Fuel may be bought before each hop of the leg, so the tenths are summed, in 64 bits, before
    // being put into words. A sneak says nothing of fuel.
    std::int64_t bought = 0;
    for (std::uint16_t b : run.fuel.bought[k - 1])
        bought += b;
    if (!sneak)
        words += bought > 0
                     ? ", " + tenths_text(static_cast<std::int32_t>(bought)) + " LY of fuel to buy"
                     : ", on the fuel aboard";
    return words;
}

std::string hidden_words(const PlannedRun& run, const ReportStop& stop, std::uint16_t k) {
    const Galaxy& galaxy = *run.galaxy;
    const Leg& leg = run.legs[k - 1];
    // The found system may be the one the player is standing in, in which case naming it again
    // would read oddly, and other words are used.
    const std::uint16_t found = stop.found_instead;
    return std::string(name_of(galaxy, leg.to)) + " is hidden from " + name_of(galaxy, leg.from) +
           ": its name typed there finds " +
           (found == leg.from ? std::string("that system itself")
                              : std::string(name_of(galaxy, found))) +
           ", so the leg goes round by a system from which it finds this one.";
}

constexpr char TIED = '\x1F';  // a space that wrapping keeps

// A good that is bought now and then would otherwise show as "0%". The limit of 0.005 is where
// percent starts to round up to 1, so 0.004 gives "under 1%" and 0 still gives "0%".
std::string share_words(double share) {
    return share > 0 && share < 0.005 ? "under 1%" : percent(share);
}

std::string thousands(std::uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in when the digits still to come are a multiple of three: in 1234567 that
        // is at i = 1, with six left, and at i = 4, with three left. The test on i keeps a number
        // such as 123 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// A count and what it counts, "1 line", "2 lines", "1,000 times".
std::string counted(std::uint64_t n, const char* one, const char* many) {
    return thousands(n) + " " + (n == 1 ? one : many);
}

// The goods the rule buys at a stop, the most often bought first, five at most.
std::string buying_words(const BuyingOutlook& b) {
    std::vector<std::uint16_t> goods;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        if (b.share[g] > 0) goods.push_back(g);
    }
    // The sort is stable so that goods with equal shares stay in the order of their numbers and
    // the same report gives the same text each time.
    std::stable_sort(goods.begin(), goods.end(),
                     [&](std::uint16_t x, std::uint16_t y) { return b.share[x] > b.share[y]; });
    std::string words;
    for (std::size_t i = 0; i < goods.size() && i < 5; ++i) {
        const std::uint16_t g = goods[i];
        char units[32];
        std::snprintf(units, sizeof units, "%.1f", b.units[g]);
        if (!words.empty()) words += "; ";
        // The tie between the number and its unit keeps wrapped from breaking the line between
        // them.
        words += goods_name(g) + " in " + share_words(b.share[g]) + " of arrivals (" + units +
                 TIED + unit_name(g) + ")";
    }
    if (goods.size() > 5)
        words += "; " + counted(goods.size() - 5, "other good", "other goods") + ", less often";
    // The share of arrivals without a purchase comes last, and stands alone when no good is ever
    // bought. If that share is zero too, the words are still empty and the return below supplies
    // "nothing".
    if (b.nothing_share > 0)
        words +=
            std::string(words.empty() ? "" : "; ") + "nothing in " + share_words(b.nothing_share);
    return words.empty() ? "nothing" : words;
}

// Text wrapped at `width` columns, each line after the first indented by `indent`; words
// tied by TIED stay on one line.
std::string wrapped(const std::string& text, std::size_t indent, std::size_t width = 92) {
    // Fills each line with as many words as fit. The indent counts against the width on the first
    // line too, because callers put a prefix of that length before the text: "  the rule buys   "
    // is 18 columns and goes with an indent of 18, leaving 74 for words.
    std::string out, line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        // The 1 is the space before the word. A word too long for any line is put on a line of its
        // own rather than split, since an empty line takes whatever comes.
        if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
            out += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    out += line;
    // Only now may the tied characters become spaces: done before the loop, they would be split
    // like the others.
    std::replace(out.begin(), out.end(), TIED, ' ');
    return out;
}

std::string shape_words(const Shape& shape) {
    return std::to_string(shape.stops) + (shape.stops == 1 ? " stop" : " stops") +
           (shape.loop ? " that comes back to the start" : "");
}

// Used when there is no run, yet it reads the galaxy through the run, so that pointer must be set
// even then. Sneaks are worded without cash and fuel, because those do not limit them.
std::string nothing_in_reach(const RunReport& report) {
    const RunRequest& q = report.request;
    const Galaxy& galaxy = *report.run.galaxy;
    return "No run of " + shape_words(q.shape) + " from " + name_of(galaxy, q.start.system) +
           " (galaxy " + std::to_string(q.start.galaxy_number) + "): nothing is in reach " +
           (q.shape.sneak ? "of a sneak" : "of jumps within a tank whose fuel ") +
           (q.shape.sneak ? ""
                          : cash_text(q.start.ship.cash) + " credits and " +
                                tenths_text(q.start.ship.fuel) + " LY in the tank pay for") +
           (q.shape.loop ? ", and back" : "") + ".\n";
}

// Where an exact run starts from, in words.
std::string exact_start_words(const RunReport& report, const char* home) {
    const RunRequest& q = report.request;
    const Ship& ship = q.start.ship;
    // A run planned after earlier lines takes galaxy and generator from the state those lines
    // left; the generator counts as the native one when its field is nonzero. A new game is worded
    // as galaxy 1.
    if (q.after)
        return "from the game as its lines left it (galaxy " +
               std::to_string(q.start.galaxy_number) + ", " + home + ", " + ship_words(ship) +
               "), with " +
               (q.start.generators.native_generator != 0 ? "the native generator"
                                                         : "the game's own generator") +
               " as it stands";
    return std::string("from a new game (galaxy 1, ") + home + ", " + ship_words(ship) +
           "), with " +
           (q.own_generator ? "the game's own generator (type rand first)"
                            : "the native generator, the one a game starts with");
}

std::string detour_words(const Shape& shape) {
    return shape.detours == 0
               ? "each leg by its fewest hops"
               : "each leg by its fewest hops or up to " + std::to_string(shape.detours) + " more";
}

// The table of an exact run: its lines whole, then each stop.
std::string exact_table(const RunReport& report) {
    const RunRequest& q = report.request;
    const PlannedRun& run = report.run;
    const Galaxy& galaxy = *run.galaxy;
    const char* home = name_of(galaxy, q.start.system);
    std::string t =
        wrapped("The best run of " + shape_words(q.shape) + " " + exact_start_words(report, home) +
                    ", every hop " + (q.shape.sneak ? "a sneak" : "a jump within a tank") + ", " +
                    detour_words(q.shape) + ". " +
                    (q.after ? "The game's generators fix every later arrival's market"
                             : "A new game's arrivals draw their markets in a known order") +
                    ", so every market of the run is known and it ends with exactly the cash "
                    "it states.",
                0) +
        "\n\n" +
        (report.lines.size() == 1
             ? std::string("Type this line into ")
             : "Type these " + std::to_string(report.lines.size()) + " lines into ") +
        (q.after ? "the game as its lines left it" : "a new game") +
        (report.lines.size() == 1 ? ":\n\n" : ", one a line:\n\n");
    // The lines are not wrapped, since each has to be typed into the game as one line.
    for (const std::string& line : report.lines)
        t += "    " + line + "\n";
    t += "\nThe game then shows Cash :" + cash_text(run.end_cash()) + ">.\n\n";
    // Stop 0 is the start and has no leg, arrival or fluctuation to show; the later stops read
    // theirs from the run.
    for (std::uint16_t k = 0; k < report.stops.size(); ++k) {
        const ReportStop& s = report.stops[k];
        t += "Stop " + std::to_string(k) + "  " + name_of(galaxy, run.system(k));
        if (k == 0) {
            t += ", the start\n";
        } else {
            t += ": " + leg_words(run, k) + "\n";
            // Arrivals are numbered from 1 and the fluctuations are stored from 0, so arrival 3
            // reads fluctuations[2].
            t += "  arrival " + std::to_string(run.arrival[k]) + ", fluctuation " +
                 std::to_string(run.fluctuations[run.arrival[k] - 1]) + "\n";
            if (run.legs[k - 1].hidden) t += "  " + wrapped(hidden_words(run, s, k), 2) + "\n";
        }
        // In an exact run the cash at a stop is one known sum, so a single figure of its spread is
        // enough and the 10th percentile is the one printed.
        t += "  cash " + cash_text(s.cash.p10) + "\n";
        // The stops run from 0 to run.stops() inclusive, and the last one only sells, so it has no
        // purchase to show.
        if (k < run.stops()) t += "  buys " + cargo_words(s.bought) + "\n";
    }
    return t;
}

// What a forecast's run is, and how its lines go.
std::string forecast_head(const RunReport& report) {
    const RunRequest& q = report.request;
    const Galaxy& galaxy = *report.run.galaxy;
    const char* home = name_of(galaxy, q.start.system);
    // Without a given fluctuation the market has to be read off the game. Fluctuation 0 is called
    // a new game's only when the plan does not follow earlier lines.
    const std::string market = q.fluctuation
                                   ? "the one of fluctuation " + std::to_string(*q.fluctuation) +
                                         (*q.fluctuation == 0 && !q.after ? ", a new game's" : "")
                                   : "the one the game shows there";
    std::string t =
        wrapped("A run of " + shape_words(q.shape) + " from " + home + " (galaxy " +
                    std::to_string(q.start.galaxy_number) + ") for a ship with " +
                    ship_words(q.start.ship) + "; every hop " +
                    (q.shape.sneak ? "a sneak, free"
                                   : "a jump within a tank, its fuel bought as it is needed") +
                    ". The market at " + home + " is " + market +
                    "; each later arrival finds any of the 256 markets of its system alike.",
                0) +
        "\n\n";
    std::string lines_words =
        "At each stop the rule sells everything, keeps back the next leg's fuel and buys the "
        "cargo that earns most at the next stop's mean prices, as far as cash, hold and stock "
        "allow and never risking the fuel of the legs after it. ";
    // The stop at which to plan again is optional. When it is set, the text names that stop and
    // explains why the lines end there; otherwise it says that the first purchase and the sale
    // after it are what to type.
    if (report.plan_again_at) {
        lines_words += "Only the market at " + std::string(home) +
                       " is known, so the lines to type go as far as the sale at " +
                       name_of(galaxy, report.run.system(*report.plan_again_at)) +
                       ": plan again there, from the game as it then stands (--after FILE, "
                       "FILE the game's lines so far), since the forecast counts on the rule "
                       "applied to the market found at each stop.";
    } else {
        lines_words += "The market at " + std::string(home) +
                       " is known, so its purchase and the sale after it are the lines to type.";
    }
    return t + wrapped(lines_words, 0) + "\n\n";
}

// A forecast's stops: the cash once sold, what the rule buys, and the lines up to where the
// player plans again.
std::string forecast_stops(const RunReport& report) {
    const PlannedRun& run = report.run;
    const Galaxy& galaxy = *run.galaxy;
    std::string t;
    for (std::uint16_t k = 0; k < report.stops.size(); ++k) {
        const ReportStop& s = report.stops[k];
        const bool last = k == run.stops();
        t += "Stop " + std::to_string(k) + "  " + name_of(galaxy, run.system(k));
        t += k == 0 ? ", the start\n" : ": " + leg_words(run, k) + "\n";
        if (k > 0 && run.legs[k - 1].hidden) t += "  " + wrapped(hidden_words(run, s, k), 2) + "\n";
        // The cash at the start is known and gets one figure. Later stops depend on the markets
        // met on the way, so they get a mean and a spread.
        if (k == 0) {
            t += "  cash            " + cash_text(s.cash.p10) + "\n";
        } else {
            t += "  cash once sold  " + mean_text(s.cash.mean) + " on the mean; " +
                 cash_text(s.cash.p10) + " to " + cash_text(s.cash.p90) +
                 " from the 10th to the 90th percentile\n";
        }
        // Writes the stop's lines under one label, with the later ones indented by the same 18
        // columns. It holds `t` and `s` by reference, so it appends at the point where it is
        // called, and adds nothing if the stop has no lines.
        const auto type_lines = [&] {
            for (std::size_t i = 0; i < s.lines.size(); ++i)
                t += std::string(i == 0 ? "  type            " : "                  ") +
                     s.lines[i] + "\n";
        };
        // Where the player plans again, the sale comes first, then what the rule may buy.
        if (report.plan_again_at == k) {
            type_lines();
            t += "  then            plan again here\n";
        }
        if (!last) {
            // At the start the market is known and the purchase is certain. At later stops the
            // rule's choice varies with the market found, so the table gives how often it buys
            // each good and then the single likeliest cargo with its share.
            if (k > 0) {
                t += "  the rule buys   " + wrapped(buying_words(s.buying), 18) + "\n";
                t += "  likeliest       " + cargo_words(s.bought) + ", in " +
                     percent(s.buying.likely_share) + " of arrivals\n";
            } else {
                t += "  buys            " + cargo_words(s.bought) + "\n";
            }
        }
        // An unset plan_again_at compares unequal to every k, so without such a stop the lines
        // come here, after the purchase. Exactly one of the two calls runs for each stop.
        if (report.plan_again_at != k) type_lines();
        t += "\n";
    }
    return t;
}

// What the forecast rests on, and how the run was chosen.
std::string forecast_foot(const RunReport& report) {
    const RunRequest& q = report.request;
    const PlannedRun& run = report.run;
    const Forecast& f = report.forecast;
    std::string t =
        wrapped("Forecast at the end: " + mean_text(f.end().mean) + " credits on the mean; " +
                    cash_text(f.end().p10) + " at the 10th percentile and " +
                    cash_text(f.end().p90) + " at the 90th.",
                0) +
        "\n";
    if (f.exact) {
        // One factor of FLUCTUATIONS for each stop after the start: with 256 of them, two stops
        // give 65,536 combinations. Seven stops give 2 to the power 56, which still fits in 64
        // bits.
        std::uint64_t combinations = 1;
        for (std::uint16_t k = 0; k < q.shape.stops; ++k)
            combinations *= FLUCTUATIONS;
        t += wrapped("Exact: over all " + thousands(combinations) +
                         " combinations of the arrivals' fluctuations.",
                     0) +
             "\n";
    } else {
        // A sampled mean is itself uncertain, so its standard error is given, in credits like the
        // mean; the exact forecast above has none to give.
        t += wrapped("From " + thousands(f.samples) +
                         " samples of the arrivals' fluctuations: the mean's standard error is " +
                         mean_text(f.standard_error) + ".",
                     0) +
             "\n";
    }
    // Three things vary here: whether all runs were forecast or only the finalists, whether there
    // was one finalist or several, and whether those were compared exactly or on samples. The
    // sample count is that of the search's trials, not of the final forecast printed above.
    return t +
           wrapped(
               run.search.every_run
                   ? "Every run of the shape was forecast exactly and the best kept."
                   : (run.search.finalists == 1
                          ? std::string("The run of the highest estimate was forecast by the rule ")
                          : "The " + std::to_string(run.search.finalists) +
                                " runs of the highest estimate were compared by the rule ") +
                         (run.search.compared_exactly
                              ? "exactly"
                              : "on " + thousands(q.search.trial_samples) + " sampled arrivals") +
                         (run.search.finalists == 1 ? ", and kept." : ", and the best kept."),
               0) +
           "\n";
}

// A check's figures and faults.
std::string check_words(const RunReport& report) {
    const RunRequest& q = report.request;
    // The check is optional and is read here without a test, so call this only when it is present,
    // as run_table does.
    const PlayedFigures& c = *report.check;
    std::string t =
        "\n" +
        (c.deterministic
             ? wrapped("Played once through the game, from " +
                           std::string(q.after ? "the game as its lines left it" : "a new game") +
                           ": the run is deterministic, so every play of it is this one. It "
                           "ends on " +
                           cash_text(c.end.p10) + " credits.",
                       0)
             : wrapped("Played " + counted(c.plays, "time", "times") + " through the game" +
                           " (arrivals from std::mt19937_64, seed " + std::to_string(q.check_seed) +
                           "): " + mean_text(c.end.mean) + " credits on the mean; " +
                           cash_text(c.end.p10) + " at the 10th percentile and " +
                           cash_text(c.end.p90) + " at the 90th.",
                       0)) +
        "\n";
    // All three counts must be zero for the good report. If one is not, the line below prints all
    // three, zeros included, so "0 stops short of the next leg's fuel" can stand beside a real
    // fault.
    if (c.cut_trades == 0 && c.short_of_fuel == 0 && c.lost_ways == 0)
        return t +
               wrapped(
                   "Every sale, purchase, fuel and hop the run asked for was carried out "
                   "whole, and the cash always paid the next leg's fuel.",
                   0) +
               "\n";
    return t + "Faults: " +
           counted(c.cut_trades, "line cut short or refused", "lines cut short or refused") + ", " +
           counted(c.short_of_fuel, "stop short of the next leg's fuel",
                   "stops short of the next leg's fuel") +
           ", " + counted(c.lost_ways, "hop that landed elsewhere", "hops that landed elsewhere") +
           ".\n";
}

}  // namespace

std::string run_table(const RunReport& report) {
    // This test comes first because the tables read the run's stops and legs, which need a run
    // that was found.
    if (!report.found()) return nothing_in_reach(report);
    // The run's own `exact` picks the table: every market known, or a forecast. It is separate
    // from the forecast's `exact`, which tells whether all combinations were counted or only
    // samples.
    std::string t = report.run.exact
                        ? exact_table(report)
                        : forecast_head(report) + forecast_stops(report) + forecast_foot(report);
    if (report.check) t += check_words(report);
    return t;
}
