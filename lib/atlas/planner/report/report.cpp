// Gathering a run's report: the search or the exact search, then its forecast, its lines and
// its check, each made once from the planned run.
#include "planner/report/report.h"

#include "galaxy/distance.h"
#include "planner/plan/lines.h"
#include "random/generators.h"
#include "shell/new_game.h"

Start new_game_start(bool own_generator) {
    Game game = new_game();
    if (own_generator) select_own_generator(game.generators);  // as `rand` switches it
    return start_of_game(game);
}

RunReport plan_report(const RunRequest& request) {
    GalaxyMaps maps;
    return plan_report(request, maps);
}

RunReport plan_report(const RunRequest& request, GalaxyMaps& maps) {
    RunReport report;
    report.request = request;
    const Start& start = request.start;
    const Galaxy& galaxy = generate_galaxy(start.galaxy_number);
    const TravelMap& map = maps.of(galaxy, request.shape.sneak);
    report.run = request.exact ? plan_exact_run(map, start, request.shape, request.search_progress)
                               : plan_run(map, start, request.shape, request.search);
    const PlannedRun& run = report.run;
    if (!run.found) return report;
    report.forecast = forecast_run(run);

    std::vector<Purchase> bought;
    report.stops.resize(run.stops() + 1);
    for (std::uint16_t k = 0; k <= run.stops(); ++k) {
        ReportStop& stop = report.stops[k];
        stop.cash = report.forecast.stops[k].cash;
        stop.buying = report.forecast.stops[k].buying;
        stop.bought = stop.buying.likely;
        if (k < run.stops()) bought.push_back(stop.bought);
        if (k > 0 && run.legs[k - 1].hidden) {
            const Leg& leg = run.legs[k - 1];
            stop.found_instead = find_system(galaxy, leg.from, galaxy.systems[leg.to].name);
        }
    }
    // A forecast knows the start's market alone: its lines go as far as the sale that the
    // start's purchase makes at the first stop, since its later purchases are the rule's for
    // whatever market is found there.
    if (!run.exact && run.stops() > 1) report.plan_again_at = 1;
    const std::vector<std::vector<std::string>> lines =
        run_stop_lines(run, bought, report.plan_again_at);
    if (run.exact && !request.after && request.own_generator) report.lines.push_back("rand");
    for (std::uint16_t k = 0; k <= run.stops(); ++k) {
        report.stops[k].lines = lines[k];
        report.lines.insert(report.lines.end(), lines[k].begin(), lines[k].end());
    }
    if (request.check_plays == 0) return report;

    if (!run.exact) {
        report.check = play_run(run, request.check_plays, request.check_seed, request.progress);
        return report;
    }
    // The lines in the game they play on from, once: every play of an exact run is the same.
    // A line the game refuses is played as the game plays it, and the play counts with the
    // cash the game ends on.
    const Game from = request.after ? *request.after : game_of_start(run.start);
    if (request.progress) request.progress(0, 1);
    const PlayedOnce once = play_exact_run(from, run);
    if (request.progress) request.progress(1, 1);
    PlayedFigures played;
    played.plays = 1;
    played.deterministic = true;
    played.end = one_outcome(once.cash);
    played.cut_trades = once.refusals;
    report.check = played;
    return report;
}
