// The planner's engine: the trade planner behind the calls of engine.h that the page's worker
// makes. It has no game of its own: it plans from the plan input that the page copies into it
// from the page's engine.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine.h"
#include "engine_common.h"
#include "galaxy/galaxy.h"
#include "planner/report.h"
#include "random/generators.h"
#include "ship/ship.h"

namespace {

using engines::append_json_text;
using engines::append_number;
using engines::data;

PlanInput plan_from;  // what the page handed over

void append_signed(std::string& out, double value) {
    out += std::to_string(static_cast<long long>(value < 0 ? value - 0.5 : value + 0.5));
}

// A line the planner wrote: the game's words and numbers, escaped all the same.
void append_json_line(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    out += '"';
}

// Cash figures in tenths of a credit, the mean rounded.
void append_figures(std::string& out, const Figures& f) {
    out += "{\"mean\":";
    append_signed(out, f.mean);
    out += ",\"p10\":";
    append_signed(out, f.p10);
    out += ",\"p90\":";
    append_signed(out, f.p90);
    out += '}';
}

// The plan input as the planner's start, or false when it is not one the game can be in.
bool start_of(const PlanInput& s, Start& start) {
    if (s.galaxy_number < 1 || s.galaxy_number > GALAXY_COUNT || s.system < 0 ||
        s.system >= SYSTEM_COUNT || s.fuel < 0 || s.fuel > TANK_SIZE || s.holdspace < 0 ||
        s.holdspace > UINT16_MAX || !generators_in_range(s.generators))
        return false;
    start.galaxy_number = static_cast<std::uint16_t>(s.galaxy_number);
    start.system = static_cast<std::uint16_t>(s.system);
    start.ship.cash = s.cash;
    start.ship.fuel = static_cast<std::uint16_t>(s.fuel);
    start.ship.holdspace = static_cast<std::uint16_t>(s.holdspace);
    start.generators = s.generators;
    for (std::uint16_t i = 0; i < GOODS_COUNT; ++i) {
        for (const std::int32_t v : {s.cargo[i], s.stock[i], s.price[i]})
            if (v < 0 || v > UINT16_MAX) return false;
        start.ship.cargo[i] = static_cast<std::uint16_t>(s.cargo[i]);
        start.market.quantity[i] = static_cast<std::uint16_t>(s.stock[i]);
        start.market.price[i] = static_cast<std::uint16_t>(s.price[i]);
    }
    return true;
}

}  // namespace

extern "C" {

PlanInput* qv_plan_input() {
    return &plan_from;
}

std::size_t qv_plan(int stops, int loop, int sneak) {
    data.clear();
    RunRequest request;
    if (!start_of(plan_from, request.start) || stops < (loop ? 2 : 1) || stops > MOST_STOPS) {
        data = "{\"found\":false,\"refused\":true}";
        return data.size();
    }
    request.shape.stops = static_cast<std::uint16_t>(stops);
    request.shape.loop = loop != 0;
    request.shape.sneak = sneak != 0;
    request.fluctuation.reset();  // the market the page's game shows
    const RunReport report = plan_report(request);
    const PlannedRun& run = report.run;
    const Galaxy& galaxy = *run.galaxy;
    data += "{\"found\":";
    data += report.found() ? "true" : "false";
    if (report.found()) {
        data += ",\"exact\":";
        data += report.forecast.exact ? "true" : "false";
        data += ",\"samples\":";
        append_signed(data, static_cast<double>(report.forecast.samples));
        data += ",\"end\":";
        append_figures(data, report.forecast.end());
        data += ",\"stops\":[";
        for (std::size_t k = 0; k < report.stops.size(); ++k) {
            const ReportStop& stop = report.stops[k];
            if (k > 0) data += ',';
            const std::uint16_t system = run.system(static_cast<std::uint16_t>(k));
            data += "{\"system\":";
            append_number(data, system);
            data += ",\"name\":";
            append_json_text(data, galaxy.systems[system].name);
            data += ",\"hops\":";
            append_number(data,
                          k == 0 ? 0 : static_cast<std::uint32_t>(run.legs[k - 1].hops.size()));
            data += ",\"cash\":";
            append_figures(data, stop.cash);
            data += ",\"lines\":[";
            for (std::size_t n = 0; n < stop.lines.size(); ++n) {
                if (n > 0) data += ',';
                append_json_line(data, stop.lines[n]);
            }
            data += "]}";
        }
        data += ']';
    }
    data += '}';
    return data.size();
}

}  // extern "C"
