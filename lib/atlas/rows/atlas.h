// The atlas: a whole galaxy as rows of data, from the game's own generators, reports and
// market rule, for the companion program's tables, charts and trade routes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "galaxy/galaxy.h"
#include "market/commodities.h"
#include "market/market_generation.h"
#include "rows/goods_ranges.h"
#include "shell/new_game.h"

struct AtlasEntry {
    std::uint16_t index = 0;  // in the galaxy's table
    StarSystem system{};
    std::uint16_t distance = 0;  // tenths of a light year from the atlas's home system
    bool hidden = false;         // its full name typed at home finds another system
    std::string description;     // the sentence the info command prints
    GoodsRanges goods{};         // over all 256 fluctuations
};

struct Atlas {
    std::uint16_t galaxy = 1;              // 1 to 8
    std::uint16_t home = NEW_GAME_SYSTEM;  // the system distances are measured from
    std::vector<AtlasEntry> systems;       // in table order
};

// The galaxy `galaxy` (1 to 8), with distances from system `home`.
Atlas build_atlas(std::uint16_t galaxy, std::uint16_t home);

// The system `name` picks as the info command does, with `current` as the current system;
// -1 when no name in the galaxy begins with it.
int find_named_system(const Galaxy& galaxy, const char* name, std::uint16_t current);

// The system the atlas's --from names: "#N" is system N (0 to 255); otherwise a system whose
// whole name it is, in either case (of two, the nearer to `current`, then the first), and
// failing that the one the game's lookup finds from `current`. -1 when none.
int find_from_system(const Galaxy& galaxy, const std::string& text, std::uint16_t current);

// The systems the local command lists from `home` with a tank of `range` tenths: those at
// most that far, `home` itself among them, in table order.
std::vector<std::uint16_t> systems_in_reach(const Galaxy& galaxy, std::uint16_t home,
                                            std::uint16_t range);

// Names and shown values, as the game prints them.
std::string goods_name(std::uint16_t good);  // "Food", "Alien Items": no padding
std::string unit_name(std::uint16_t good);   // "t", "kg", "g"
std::string economy_name(std::uint16_t economy);
std::string government_name(std::uint16_t government);
