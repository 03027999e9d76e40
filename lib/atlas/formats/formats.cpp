// Writing the atlas as CSV and JSON.
#include "formats/formats.h"

#include <nlohmann/json.hpp>

#include "describe/system_report.h"
#include "io/format.h"
#include "json/json_fields.h"
#include "market/commodities.h"

namespace {

using ordered_json = nlohmann::ordered_json;

// A field as RFC 4180 has it: quoted when it holds a comma, a quote or a line break, with
// quotes doubled.
std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        // Each quote inside the field is written twice, so a reader can tell it from the closing
        // one: 5" wide becomes "5"" wide".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Adding half the divisor before the integer division does the rounding, which holds for totals of
// zero or more. With 256 fluctuations, a total of 5000 is 19.53 tenths, and (5000 + 128) / 256
// gives 20, written as 2.0.
std::string mean_price_text(const GoodsRange& r) {
    // The mean in tenths, rounded to the nearest tenth, halves up.
    return tenths_text(
        static_cast<std::int32_t>((r.price_total + FLUCTUATIONS / 2) / FLUCTUATIONS));
}

ordered_json system_json(const AtlasEntry& e) {
    const StarSystem& s = e.system;
    ordered_json goods = ordered_json::array();
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        const GoodsRange& r = e.goods[g];
        // The mean is parsed back from the text the CSV prints, so both formats carry the same
        // rounded figure, here as a JSON number.
        goods.push_back({{"name", goods_name(g)},
                         {"unit", unit_name(g)},
                         {"price_low", tenths_as_units(r.lowest_price)},
                         {"price_high", tenths_as_units(r.highest_price)},
                         {"price_mean", std::stod(mean_price_text(r))},
                         {"stock_low", r.lowest_stock},
                         {"stock_high", r.highest_stock}});
    }
    // A brace list of pairs that each start with a string becomes a JSON object, and ordered_json
    // keeps the keys in the order written here.
    return {{"index", e.index},
            {"name", s.name},
            {"x", s.x},
            {"y", s.y},
            {"economy", {{"number", s.economy}, {"name", economy_name(s.economy)}}},
            {"government", {{"number", s.government}, {"name", government_name(s.government)}}},
            {"tech_level", shown_tech_level(s)},
            {"population", population_billions(s)},
            {"turnover", s.turnover},
            {"radius", s.radius},
            {"distance", tenths_as_units(e.distance)},
            {"hidden", e.hidden},
            {"description", e.description},
            {"goods", goods}};
}

}  // namespace

// Works one character at a time: 'A' to 'Z' move up by 32 to lower case, and whatever is not an
// ASCII letter becomes '_', so "Alien Items" would give "alien_items". Names that differ only in
// case or punctuation would share a key.
std::string goods_key(std::uint16_t good) {
    std::string key;
    for (char c : goods_name(good))
        key += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : (c >= 'a' && c <= 'z') ? c : '_';
    return key;
}

std::string atlas_csv(const Atlas& atlas) {
    std::string csv =
        "index,name,x,y,economy,economy_name,government,government_name,tech_level,"
        "population,turnover,radius,distance,hidden,description";
    // The five columns of a good must stay in the order in which the rows below write its figures,
    // since nothing else ties a value to its heading.
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        const std::string k = goods_key(g);
        csv += "," + k + "_price_low," + k + "_price_high," + k + "_price_mean," + k +
               "_stock_low," + k + "_stock_high";
    }
    csv += "\r\n";
    for (const AtlasEntry& e : atlas.systems) {
        const StarSystem& s = e.system;
        // Only the names and the description go through csv_field, as the numbers hold no comma or
        // quote.
        csv += std::to_string(e.index) + "," + csv_field(s.name) + "," + std::to_string(s.x) + "," +
               std::to_string(s.y) + "," + std::to_string(s.economy) + "," +
               csv_field(economy_name(s.economy)) + "," + std::to_string(s.government) + "," +
               csv_field(government_name(s.government)) + "," +
               std::to_string(shown_tech_level(s)) + "," + std::to_string(population_billions(s)) +
               "," + std::to_string(s.turnover) + "," + std::to_string(s.radius) + "," +
               tenths_text(e.distance) + "," + (e.hidden ? "1" : "0") + "," +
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
    // The home index is used as a position in the systems, so the atlas must hold its systems in
    // index order and may not be empty.
    const ordered_json doc = {
        {"galaxy", atlas.galaxy},
        {"from", {{"index", atlas.home}, {"name", atlas.systems[atlas.home].system.name}}},
        {"systems", systems}};
    // dump(1) puts each element on its own line, indented one space a level.
    return doc.dump(1) + "\n";
}
