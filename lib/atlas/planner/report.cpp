// Gathering a run's report: the search or the exact search, then its lines and its check.
#include "planner/report.h"

#include "galaxy/distance.h"
#include "planner/lines.h"

namespace {

// Leg k ends at stop k + 1, so stops has one entry more than legs and stop 0 keeps an empty leg
// and no fuel. This sizing must come first: the later steps index report.stops and would find
// nothing there.
void describe_legs(const TravelMap& map, RunReport& report, const Run& run) {
    const Galaxy& galaxy = map.galaxy();
    const FuelPlan fuel = plan_fuel(run, report.request.start.ship.fuel);
    report.stops.resize(run.legs.size() + 1);
    report.stops[0].system = report.request.start.system;
    for (std::size_t k = 0; k < run.legs.size(); ++k) {
        ReportStop& stop = report.stops[k + 1];
        stop.leg = run.legs[k];
        stop.system = stop.leg.to;
        stop.fuel_bought = fuel.bought[k];
        // On a leg that is not hidden found_instead stays 0, which is also a system index, so
        // leg.hidden must be read before it.
        if (stop.leg.hidden)
            stop.found_instead =
                find_system(galaxy, stop.leg.from, galaxy.systems[stop.leg.to].name);
    }
}

// The lines at each stop for the purchases shown: what the stop before bought is sold.
void write_lines(const TravelMap& map, RunReport& report) {
    // Only the counts are copied from the ship. Since empty() goes by the cost, it says nothing
    // about whether the ship starts with cargo.
    Purchase aboard;
    for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
        aboard.count[g] = report.request.start.ship.cargo[g];
    // The last stop has no leg ahead, so it passes a null leg and an empty fuel list.
    for (std::size_t k = 0; k < report.stops.size(); ++k) {
        ReportStop& stop = report.stops[k];
        const bool last = k + 1 == report.stops.size();
        const ReportStop* next = last ? nullptr : &report.stops[k + 1];
        stop.lines = stop_lines(map.galaxy(), aboard, stop.bought, last ? nullptr : &next->leg,
                                last ? std::vector<std::uint16_t>{} : next->fuel_bought);
        // What is bought here becomes the cargo sold at the next stop, so this moves on only after
        // the lines of this stop are written.
        aboard = stop.bought;
    }
}

}  // namespace

// Both ways through fill the stops with describe_legs, then each stop's bought, and only then call
// write_lines, which reads those purchases and the fuel of the next leg.
RunReport plan_report(const RunRequest& request) {
    RunReport report;
    report.request = request;
    const Start& start = request.start;
    const TravelMap map(generate_galaxy(start.galaxy_number), request.shape.sneak);
    if (request.exact) {
        const bool own = request.own_generator;
        const ExactRun run = plan_exact_run(map, start, new_game_generators(own), request.shape);
        // With no run found the caller gets the request back, found still false and no stops.
        if (!run.found) return report;
        report.found = true;
        describe_legs(map, report, run.run);
        for (std::size_t k = 0; k < report.stops.size(); ++k) {
            ReportStop& stop = report.stops[k];
            // An exact run has one known cash at each stop, so the same value fills every figure.
            stop.cash = {static_cast<double>(run.cash[k]), run.cash[k], run.cash[k], run.cash[k],
                         run.cash[k]};
            stop.arrival = run.arrival[k];
            // Arrivals count from 1 and the list from 0: arrival 3 reads fluctuations[2]. The
            // start is passed over and keeps 0.
            if (k > 0) stop.fluctuation = run.fluctuations[run.arrival[k] - 1];
            // A stop beyond the list of purchases keeps its empty purchase and outlook.
            if (k < run.purchases.size()) {
                stop.bought = run.purchases[k];
                stop.buying.likely = stop.bought;
                stop.buying.likely_share = 1;
                // The purchase is certain, so each share is 1 or 0: nothing_share is 1 only when
                // nothing is bought, and a good bought has share 1 with its count as its units.
                stop.buying.nothing_share = stop.bought.empty() ? 1 : 0;
                for (std::uint16_t g = 0; g < GOODS_COUNT; ++g) {
                    if (stop.bought.count[g] == 0) continue;
                    stop.buying.share[g] = 1;
                    stop.buying.units[g] = stop.bought.count[g];
                }
            }
        }
        write_lines(map, report);
        report.lines = exact_lines(map, start, run, own);
        report.end_cash = run.end_cash();
        if (request.check_plays > 0) {
            // A new game each time: every play is the same, which is the point.
            PlayedFigures played;
            played.plays = request.check_plays;
            CashDistribution ends;
            for (std::uint64_t p = 0; p < request.check_plays; ++p) {
                std::string refused;
                const std::int32_t cash = play_exact_lines(report.lines, &refused);
                // A negative cash marks a play that did not go through. It is counted in
                // cut_trades and kept out of the distribution, where it would pull the figures
                // down.
                if (cash < 0) {
                    ++played.cut_trades;
                } else {
                    ends.add(cash);
                }
            }
            // When every play was cut there is nothing to take figures from, and played.end keeps
            // its defaults.
            if (!ends.empty()) played.end = ends.figures();
            report.check = played;
        }
        return report;
    }
    report.plan = plan_run(map, start, request.shape, request.search);
    if (!report.plan.found) return report;
    report.found = true;
    report.forecast = report.plan.forecast;
    describe_legs(map, report, report.plan.run);
    for (std::size_t k = 0; k < report.stops.size(); ++k) {
        report.stops[k].cash = report.forecast.stops[k].cash;
        report.stops[k].buying = report.forecast.stops[k].buying;
        // Prices at the stops are not known ahead, so the lines follow one course: the likeliest
        // purchase at each stop, sold at the next.
        report.stops[k].bought = report.forecast.stops[k].buying.likely;
    }
    write_lines(map, report);
    if (request.check_plays > 0)
        report.check = play_run(start, report.plan.run, request.check_plays, request.check_seed);
    return report;
}
