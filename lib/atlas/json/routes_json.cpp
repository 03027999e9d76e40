// Writing the trade routes for a ship as JSON.
#include "json/routes_json.h"

#include <cmath>

#include "json/json_fields.h"
#include "json/json_writer.h"
#include "planner/travel/travel_map.h"
#include "rows/atlas.h"
#include "trade/trading.h"

namespace {

// Writes one route as a complete object, so the caller must have an array open or a key just
// written. Prices, margins and distances are held in tenths: a distance of 74 comes out as 7.4.
void route(JsonWriter& w, const Galaxy& galaxy, const ShipRoute& r) {
    w.begin_object();
    w.key("to");
    // The key is still pending here, so the object this opens becomes its value.
    write_system_ref(w, galaxy, r.to);
    w.key("distance").value(tenths_as_units(r.distance));
    w.key("way").begin_object();
    w.key("jumps").value(static_cast<unsigned>(r.jumps));
    w.key("sneaks").value(static_cast<unsigned>(r.sneaks));
    w.end_object();
    w.key("hidden").value(r.hidden);
    // Priced from fuel_distance, a field apart from the distance written above.
    w.key("fuel_cost").value(tenths_as_units(fuel_cost(r.fuel_distance)));
    w.key("good").value(goods_name(r.good));
    w.key("unit").value(unit_name(r.good));
    w.key("stock_low").value(static_cast<unsigned>(r.stock_low));
    w.key("stock_high").value(static_cast<unsigned>(r.stock_high));
    w.key("buy_low").value(tenths_as_units(r.buy_low));
    w.key("buy_high").value(tenths_as_units(r.buy_high));
    w.key("sell_low").value(tenths_as_units(r.sell_low));
    w.key("sell_high").value(tenths_as_units(r.sell_high));
    w.key("margin_worst").value(tenths_as_units(r.worst));
    w.key("margin_mean").value(tenths_as_units(r.mean));
    w.key("margin_best").value(tenths_as_units(r.best));
    // Kept to one decimal: 12.34 becomes 123.4, then 123, then 12.3.
    w.key("units").value(std::round(r.units * 10) / 10);
    // Rounded to a whole tenth before the division: 1234.6 is written as 123.5.
    w.key("total").value(mean_tenths_as_units(r.total));
    w.end_object();
}

}  // namespace

std::string routes_json(const Galaxy& galaxy, std::uint16_t galaxy_number, std::uint16_t home,
                        const ShipRouteOptions& options) {
    // Both maps have the same type, so swapping them in the call to ship_routes would still
    // compile.
    const TravelMap jumps(galaxy, false), sneaks(galaxy, true);
    JsonWriter w;
    w.begin_object();
    w.key("galaxy").value(static_cast<unsigned>(galaxy_number));
    w.key("from");
    write_system_ref(w, galaxy, home);
    w.key("range").value(tenths_as_units(options.range));
    w.key("ship").begin_object();
    w.key("credits").value(tenths_as_units(options.cash));
    w.key("hold").value(static_cast<unsigned>(options.hold));
    w.key("fuel").value(tenths_as_units(options.tank));
    w.end_object();
    // Tells only whether options.here holds anything; its contents are not written.
    w.key("market_known").value(options.here.has_value());
    w.key("routes").begin_array();
    // Keeps the order ship_routes gives. With no routes the array closes at once as [].
    for (const ShipRoute& r : ship_routes(jumps, sneaks, home, options))
        route(w, galaxy, r);
    w.end_array();
    w.end_object();
    return w.text();
}
