// The atlas as text: CSV and JSON tables of the systems, and the trade routes as a table
// or as JSON.
#pragma once

#include <cstdint>
#include <string>

#include "rows/atlas.h"

std::string atlas_csv(const Atlas& atlas);
std::string atlas_json(const Atlas& atlas);
std::string routes_table(const Atlas& atlas, std::uint16_t range);
std::string routes_json(const Atlas& atlas, std::uint16_t range);

// The key of a good in the tables: "food", "liquor_wines", "gem_strones", "alien_items".
std::string goods_key(std::uint16_t good);
