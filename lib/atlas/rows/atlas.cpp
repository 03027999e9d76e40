// Building the atlas from the game's generators, reports and market rule.
#include "rows/atlas.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "describe/description.h"
#include "describe/system_report.h"
#include "galaxy/distance.h"
#include "galaxy/galaxy.h"
#include "io/output.h"
#include "io/string_sink.h"
#include "io/words.h"
#include "market/commodities.h"
#include "market/market_generation.h"

namespace {

// The sentence of `system`, through one output that every description of an atlas shares.
std::string description_of(const StarSystem& system, Output& out, StringSink& sink) {
    // The seed is copied first, so whatever describe does with it, the system's own stays as
    // generated.
    DescSeed seed = system.desc_seed;  // as a full report loads it
    describe(seed, out, DESCRIPTION_TEMPLATE, system);
    // The text may still sit in the output's buffer; without the flush it would be missing here
    // and turn up in the next system's description.
    out.flush();
    // Taking the text leaves the shared sink empty for the next system.
    return std::exchange(sink.text, {});
}

}  // namespace

// The entries stand in table order, so an entry's place is its system's index. `home` is not
// checked and must be below SYSTEM_COUNT.
Atlas build_atlas(std::uint16_t galaxy, std::uint16_t home) {
    const Galaxy& systems = generate_galaxy(galaxy);
    StringSink sink;
    const auto out = std::make_unique<Output>(sink);  // its buffer is large for a stack
    Atlas atlas;
    atlas.galaxy = galaxy;
    atlas.home = home;
    atlas.systems.reserve(SYSTEM_COUNT);
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
        AtlasEntry entry;
        entry.index = i;
        entry.system = systems.systems[i];
        entry.distance = system_distance(systems.systems[home], systems.systems[i]);
        entry.hidden = find_system(systems, home, entry.system.name) != i;
        entry.description = description_of(entry.system, *out, sink);
        entry.goods = goods_ranges(entry.system);
        atlas.systems.push_back(std::move(entry));
    }
    return atlas;
}

// Returns -1 when no system's name begins with `name`; only otherwise is the lookup asked to
// choose among the matches from `current`.
int find_named_system(const Galaxy& galaxy, const char* name, std::uint16_t current) {
    bool any = false;
    for (const StarSystem& sys : galaxy.systems)
        any = any || is_prefix(name, sys.name);
    return any ? find_system(galaxy, current, name) : -1;
}

// Tries `#` and a table index, then a whole name, then the beginning of a name; -1 when nothing
// fits. A lone `#` is looked up as a name.
int find_from_system(const Galaxy& galaxy, const std::string& text, std::uint16_t current) {
    if (text.size() > 1 && text[0] == '#') {
        if (text.find_first_not_of("0123456789", 1) != std::string::npos) return -1;
        // Any number of leading zeros, as the other options take them; more than three digits
        // after them is past the table, and too long to read as a number.
        const std::size_t first = std::min(text.find_first_not_of('0', 1), text.size() - 1);
        // `#007` leaves one digit and gives 7; `#000` keeps its last zero and gives 0; `#1000`
        // leaves four and is refused.
        if (text.size() - first > 3) return -1;
        const int n = std::stoi(text.substr(first));
        return n < SYSTEM_COUNT ? n : -1;
    }
    int whole = -1;
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
        const char* name = galaxy.systems[i].name;
        // Equal length and a matching prefix make a whole name, which thus wins over a nearer
        // system whose longer name begins with it.
        if (text.size() != std::char_traits<char>::length(name) || !is_prefix(text.c_str(), name))
            continue;
        // Of two systems of one name, the one the game's rule would pick: the nearer, then
        // the first.
        const StarSystem& here = galaxy.systems[current];
        // The strict comparison keeps the lower index when distances are equal.
        if (whole < 0 ||
            system_distance(here, galaxy.systems[i]) < system_distance(here, galaxy.systems[whole]))
            whole = i;
    }
    if (whole >= 0) return whole;
    return find_named_system(galaxy, text.c_str(), current);
}

// The limit is inclusive, and `home` itself, at distance 0, is in the list.
std::vector<std::uint16_t> systems_in_reach(const Galaxy& galaxy, std::uint16_t home,
                                            std::uint16_t range) {
    std::vector<std::uint16_t> reach;
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
        if (system_distance(galaxy.systems[home], galaxy.systems[i]) <= range) reach.push_back(i);
    }
    return reach;
}

// Strips the spaces that pad the table's name at its end.
std::string goods_name(std::uint16_t good) {
    std::string name = goods_table[good].name;
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

// Two lookups: the good's row holds an index into the unit names.
std::string unit_name(std::uint16_t good) {
    return unit_names[goods_table[good].unit];
}

std::string economy_name(std::uint16_t economy) {
    return std::string(economy_names[economy]);
}

std::string government_name(std::uint16_t government) {
    return std::string(government_names[government]);
}
