// Writing the atlas as CSV, JSON and route tables.
#include "formats/formats.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "io/format.h"
#include "market/commodities.h"
#include "trade/trading.h"

namespace {

using ordered_json = nlohmann::ordered_json;

// A field as RFC 4180 has it: quoted when it holds a comma, a quote or a line break, with
// quotes doubled.
std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string mean_price_text(const GoodsRange& r) {
    // The mean in tenths, rounded to the nearest tenth, halves up.
    return tenths_text(
        static_cast<std::int32_t>((r.price_total + FLUCTUATIONS / 2) / FLUCTUATIONS));
}

double credits(std::int32_t tenths) {
    return tenths / 10.0;
}

ordered_json system_json(const AtlasEntry& e) {
    const StarSystem& s = e.system;
    ordered_json goods = ordered_json::array();
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        const GoodsRange& r = e.goods[g];
        goods.push_back({{"name", goods_name(g)},
                         {"unit", unit_name(g)},
                         {"price_low", credits(r.lowest_price)},
                         {"price_high", credits(r.highest_price)},
                         {"price_mean", std::stod(mean_price_text(r))},
                         {"stock_low", r.lowest_stock},
                         {"stock_high", r.highest_stock}});
    }
    return {{"index", e.index},
            {"name", s.name},
            {"x", s.x},
            {"y", s.y},
            {"economy", {{"number", s.economy}, {"name", economy_name(s.economy)}}},
            {"government", {{"number", s.government}, {"name", government_name(s.government)}}},
            {"tech_level", s.tech_level + 1},
            {"population", s.population >> 3},
            {"turnover", s.turnover},
            {"radius", s.radius},
            {"distance", credits(e.distance)},
            {"description", e.description},
            {"goods", goods}};
}

}  // namespace

std::string goods_key(std::uint16_t good) {
    std::string key;
    for (char c : goods_name(good))
        key += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : (c >= 'a' && c <= 'z') ? c : '_';
    return key;
}

std::string atlas_csv(const Atlas& atlas) {
    std::string csv =
        "index,name,x,y,economy,economy_name,government,government_name,tech_level,"
        "population,turnover,radius,distance,description";
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        const std::string k = goods_key(g);
        csv += "," + k + "_price_low," + k + "_price_high," + k + "_price_mean," + k +
               "_stock_low," + k + "_stock_high";
    }
    csv += "\r\n";
    for (const AtlasEntry& e : atlas.systems) {
        const StarSystem& s = e.system;
        csv += std::to_string(e.index) + "," + csv_field(s.name) + "," + std::to_string(s.x) + "," +
               std::to_string(s.y) + "," + std::to_string(s.economy) + "," +
               csv_field(economy_name(s.economy)) + "," + std::to_string(s.government) + "," +
               csv_field(government_name(s.government)) + "," + std::to_string(s.tech_level + 1) +
               "," + std::to_string(s.population >> 3) + "," + std::to_string(s.turnover) + "," +
               std::to_string(s.radius) + "," + tenths_text(e.distance) + "," +
               csv_field(e.description);
        for (const GoodsRange& r : e.goods) {
            csv += "," + tenths_text(r.lowest_price) + "," + tenths_text(r.highest_price) + "," +
                   mean_price_text(r) + "," + std::to_string(r.lowest_stock) + "," +
                   std::to_string(r.highest_stock);
        }
        csv += "\r\n";
    }
    return csv;
}

std::string atlas_json(const Atlas& atlas) {
    ordered_json systems = ordered_json::array();
    for (const AtlasEntry& e : atlas.systems)
        systems.push_back(system_json(e));
    const ordered_json doc = {
        {"galaxy", atlas.galaxy},
        {"from", {{"index", atlas.home}, {"name", atlas.systems[atlas.home].system.name}}},
        {"systems", systems}};
    return doc.dump(1) + "\n";
}

std::string routes_json(const Atlas& atlas, std::uint16_t range) {
    ordered_json routes = ordered_json::array();
    for (const Route& r : plan_routes(atlas, range)) {
        const AtlasEntry& here = atlas.systems[atlas.home];
        const AtlasEntry& there = atlas.systems[r.to];
        routes.push_back({{"to", {{"index", r.to}, {"name", there.system.name}}},
                          {"distance", credits(there.distance)},
                          {"fuel_cost", credits(there.distance * FUEL_PRICE)},
                          {"good", goods_name(r.good)},
                          {"unit", unit_name(r.good)},
                          {"buy_low", credits(here.goods[r.good].lowest_price)},
                          {"buy_high", credits(here.goods[r.good].highest_price)},
                          {"sell_low", credits(there.goods[r.good].lowest_price)},
                          {"sell_high", credits(there.goods[r.good].highest_price)},
                          {"margin_worst", credits(r.worst)},
                          {"margin_mean", credits(r.mean)},
                          {"margin_best", credits(r.best)}});
    }
    const ordered_json doc = {
        {"galaxy", atlas.galaxy},
        {"from", {{"index", atlas.home}, {"name", atlas.systems[atlas.home].system.name}}},
        {"range", credits(range)},
        {"routes", routes}};
    return doc.dump(1) + "\n";
}

std::string routes_table(const Atlas& atlas, std::uint16_t range) {
    const AtlasEntry& here = atlas.systems[atlas.home];
    std::string table = "Trade routes from " + std::string(here.system.name) + " (galaxy " +
                        std::to_string(atlas.galaxy) + "), to the systems within " +
                        tenths_text(range) + " LY.\n";
    table +=
        "Prices and margins are in credits a unit. A market's prices move with each arrival:\n"
        "'buy here' and 'sell there' give the lowest and highest price the market can show,\n"
        "and the margin is what a unit earns in the worst case, on the mean, and at best.\n"
        "Fuel is what the jump burns, in light years and in credits. Best worst case first.\n\n";
    char line[160];
    std::snprintf(line, sizeof line, "%-10s %5s %6s  %-13s%-4s %-13s %-13s %7s %7s %7s\n", "to",
                  "LY", "fuel", "good", "unit", "buy here", "sell there", "worst", "mean", "best");
    table += line;
    for (const Route& r : plan_routes(atlas, range)) {
        const AtlasEntry& there = atlas.systems[r.to];
        const GoodsRange& buy = here.goods[r.good];
        const GoodsRange& sell = there.goods[r.good];
        const std::string buys =
            tenths_text(buy.lowest_price) + "-" + tenths_text(buy.highest_price);
        const std::string sells =
            tenths_text(sell.lowest_price) + "-" + tenths_text(sell.highest_price);
        std::snprintf(line, sizeof line, "%-10s %5s %6s  %-13s%-4s %-13s %-13s %7s %7s %7s\n",
                      there.system.name, tenths_text(there.distance).c_str(),
                      tenths_text(there.distance * FUEL_PRICE).c_str(), goods_name(r.good).c_str(),
                      unit_name(r.good).c_str(), buys.c_str(), sells.c_str(),
                      tenths_text(r.worst).c_str(), tenths_text(r.mean).c_str(),
                      tenths_text(r.best).c_str());
        table += line;
    }
    return table;
}
