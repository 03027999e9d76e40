// Writing a planned run as JSON.
#include "json/run_json.h"

#include <cmath>

#include "galaxy/distance.h"
#include "json/json_fields.h"
#include "json/json_writer.h"
#include "rows/atlas.h"

namespace {

// Writes an array as the value of the key just written. Goods with a count of zero are left out,
// so an empty purchase gives [].
void cargo(JsonWriter& w, const Purchase& p) {
    w.begin_array();
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
        if (p.count[g] == 0) continue;
        w.begin_object();
        w.key("good").value(goods_name(g));
        w.key("unit").value(unit_name(g));
        w.key("units").value(static_cast<unsigned>(p.count[g]));
        w.end_object();
    }
    w.end_array();
}

// The figures' members, in the object open now.
void figures(JsonWriter& w, const Figures& f) {
    // The mean can hold a fraction of a tenth, so it is rounded first: 1234.6 gives 123.5. The two
    // percentiles are converted as they are.
    w.key("mean").value(mean_tenths_as_units(f.mean));
    w.key("p10").value(tenths_as_units(f.p10));
    w.key("p90").value(tenths_as_units(f.p90));
}

void lines(JsonWriter& w, const std::vector<std::string>& lines) {
    w.begin_array();
    for (const std::string& line : lines)
        w.value(line);
    w.end_array();
}

// The scale is a power of ten, one zero for each decimal kept: 0.12346 at 1e4 becomes 1234.6, then
// 1235, then 0.1235. Fewer decimals also keep the writer's digits short.
double rounded(double x, double scale) {
    return std::round(x * scale) / scale;
}

// Writes stop k as one object, where stop 0 is the start. The report's stops and the run's
// arrivals are indexed by k, but the leg that led here is k - 1, so the vectors must stay in step.
void stop(JsonWriter& w, const RunReport& report, std::uint16_t k) {
    const PlannedRun& run = report.run;
    const Galaxy& galaxy = *run.galaxy;
    const ReportStop& s = report.stops[k];
    const std::uint16_t system = run.system(k);
    w.begin_object();
    w.key("stop").value(static_cast<unsigned>(k));
    w.key("index").value(static_cast<unsigned>(system));
    w.key("name").value(galaxy.systems[system].name);
    // The start has no leg before it, and k - 1 would run off the front of the legs.
    if (k > 0) {
        const Leg& leg = run.legs[k - 1];
        w.key("leg").begin_object();
        w.key("hops").begin_array();
        for (std::size_t h = 0; h < leg.hops.size(); ++h) {
            const Hop& hop = leg.hops[h];
            w.begin_object();
            w.key("to");
            write_system_ref(w, galaxy, hop.to);
            w.key("by").value(hop.sneak ? "sneak" : "jump");
            w.key("distance").value(tenths_as_units(hop.distance));
            // fuel.bought is indexed by leg, then by hop, and must match leg.hops in length.
            w.key("fuel_bought").value(tenths_as_units(run.fuel.bought[k - 1][h]));
            w.end_object();
        }
        w.end_array();
        // Measured directly between the leg's two ends, not summed over its hops, so with several
        // hops it can differ from the distances above.
        w.key("distance")
            .value(
                tenths_as_units(system_distance(galaxy.systems[leg.from], galaxy.systems[leg.to])));
        w.key("fuel_burnt").value(tenths_as_units(leg.jump_distance));
        w.key("hidden").value(leg.hidden);
        if (leg.hidden) {
            w.key("name_finds");
            write_system_ref(w, galaxy, s.found_instead);
        }
        w.end_object();
        if (run.exact) {
            w.key("arrival").value(static_cast<unsigned>(run.arrival[k]));
            // Arrivals count from 1 while the vector starts at 0: arrival 3 reads element 2. A
            // start at arrival 0 would index before the first element, which the test on k
            // prevents.
            w.key("fluctuation").value(static_cast<unsigned>(run.fluctuations[run.arrival[k] - 1]));
        }
    }
    w.key("lines");
    lines(w, s.lines);
    // Only stops below run.stops() buy for a next one; the last has no buying members, just its
    // forecast.
    if (k < run.stops()) {
        w.key("expected_buy");
        cargo(w, s.bought);
        w.key("expected_share").value(rounded(s.buying.likely_share, 1e4));
        w.key("buys").begin_array();
        for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
            // A good with no share is left out, so the array may be empty.
            if (s.buying.share[g] <= 0) continue;
            w.begin_object();
            w.key("good").value(goods_name(g));
            w.key("unit").value(unit_name(g));
            w.key("share").value(rounded(s.buying.share[g], 1e4));
            w.key("units").value(rounded(s.buying.units[g], 100));
            w.end_object();
        }
        w.end_array();
    }
    w.key("forecast").begin_object();
    figures(w, s.cash);
    w.end_object();
    w.end_object();
}

}  // namespace

// Writes the request first, then the stops, then the forecast and check where there are any.
// run.galaxy is dereferenced at once, so it must be set even when no run was found.
std::string run_json(const RunReport& report) {
    const RunRequest& q = report.request;
    const PlannedRun& run = report.run;
    const Galaxy& galaxy = *run.galaxy;
    JsonWriter w;
    w.begin_object();
    w.key("galaxy").value(static_cast<unsigned>(q.start.galaxy_number));
    w.key("from");
    write_system_ref(w, galaxy, q.start.system);
    w.key("ship").begin_object();
    w.key("credits").value(tenths_as_units(q.start.ship.cash));
    w.key("hold").value(static_cast<unsigned>(q.start.ship.holdspace));
    w.key("fuel").value(tenths_as_units(q.start.ship.fuel));
    w.end_object();
    w.key("stops_asked").value(static_cast<unsigned>(q.shape.stops));
    w.key("loop").value(q.shape.loop);
    w.key("sneak").value(q.shape.sneak);
    w.key("fluctuation");
    // The key is already written and needs a value, so an absent fluctuation is written as null.
    if (q.fluctuation) {
        w.value(static_cast<unsigned>(*q.fluctuation));
    } else {
        w.null();
    }
    w.key("exact").value(q.exact);
    w.key("found").value(report.found());
    if (q.exact) {
        w.key("generator").value(q.start.generators.native_generator != 0 ? "native" : "own");
        w.key("detours").value(static_cast<unsigned>(q.shape.detours));
    }
    // Written only when set: a reader must take a missing "after" as false.
    if (q.after) w.key("after").value(true);
    w.key("stops").begin_array();
    for (std::uint16_t k = 0; k < report.stops.size(); ++k)
        stop(w, report, k);
    w.end_array();
    // Guards what needs a finished run, such as stops.back(), which must not be called on an empty
    // vector.
    if (report.found()) {
        w.key("forecast").begin_object();
        if (run.exact) {
            // An exact run takes its forecast from the cash figures of its last stop, where the
            // other branch uses report.forecast.
            figures(w, report.stops.back().cash);
            w.key("exact").value(true);
            w.end_object();
            w.key("lines");
            lines(w, report.lines);
            w.key("end_cash").value(tenths_as_units(run.end_cash()));
        } else {
            const Forecast& f = report.forecast;
            figures(w, f.end());
            w.key("exact").value(f.exact);
            w.key("samples").value(f.samples);
            // Held in tenths and rounded to a whole one: 12.4 is written as 1.2.
            w.key("standard_error").value(std::round(f.standard_error) / 10.0);
            w.end_object();
            w.key("search").begin_object();
            w.key("finalists").value(run.search.finalists);
            w.key("every_run").value(run.search.every_run);
            w.key("compared_exactly").value(run.search.compared_exactly);
            w.end_object();
            w.key("lines");
            lines(w, report.lines);
            w.key("plan_again_at");
            if (report.plan_again_at) {
                // plan_again_at holds a stop's number, which run.system turns into a system of the
                // galaxy.
                write_system_ref(w, galaxy, run.system(*report.plan_again_at));
            } else {
                w.null();
            }
        }
    }
    // Stands outside the test for a found run, so it depends only on the report holding a check.
    if (report.check) {
        const PlayedFigures& c = *report.check;
        w.key("check").begin_object();
        figures(w, c.end);
        w.key("plays").value(c.plays);
        w.key("deterministic").value(c.deterministic);
        if (!run.exact) w.key("seed").value(q.check_seed);
        w.key("cut_trades").value(c.cut_trades);
        w.key("short_of_fuel").value(c.short_of_fuel);
        w.key("lost_ways").value(c.lost_ways);
        w.end_object();
    }
    w.end_object();
    return w.text();
}
