// The trade routes from a system for a ship, as JSON.
#pragma once

#include <cstdint>
#include <string>

#include "galaxy/galaxy.h"
#include "planner/routes/ship_routes.h"

// The routes from `home` of `galaxy` (galaxy `galaxy_number`) for the ship of `options`.
std::string routes_json(const Galaxy& galaxy, std::uint16_t galaxy_number, std::uint16_t home,
                        const ShipRouteOptions& options);
