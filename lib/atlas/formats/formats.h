// The atlas as text: CSV and JSON tables of the systems, the trade routes for a ship as a
// table or as JSON, and a planned run as a table or as JSON.
#pragma once

#include <cstdint>
#include <string>

#include "json/routes_json.h"
#include "json/run_json.h"
#include "planner/report/report.h"
#include "planner/routes/ship_routes.h"
#include "planner/travel/travel_map.h"
#include "rows/atlas.h"

std::string atlas_csv(const Atlas& atlas);
std::string atlas_json(const Atlas& atlas);

// The routes from `home` of `galaxy` (galaxy `galaxy_number`) for the ship of `options`; as
// JSON, routes_json.
std::string routes_table(const Galaxy& galaxy, std::uint16_t galaxy_number, std::uint16_t home,
                         const ShipRouteOptions& options);

std::string run_table(const RunReport& report);

// The key of a good in the tables: "food", "liquor_wines", "gem_strones", "alien_items".
std::string goods_key(std::uint16_t good);
