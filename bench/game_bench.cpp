// Micro-benchmarks of the work behind each command: galaxies, markets, descriptions, the
// chart, system lookup and dispatch; and the atlas's trade planner. They measure; nothing
// here asserts a time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "chart/star_chart.h"
#include "describe/system_report.h"
#include "galaxy/distance.h"
#include "galaxy/galaxy.h"
#include "io/output.h"
#include "market/market_generation.h"
#include "navigation/charts.h"
#include "planner/plan/exact_run.h"
#include "planner/records/markets.h"
#include "planner/report/report.h"
#include "planner/search/search.h"
#include "shell/commands.h"
#include "shell/game.h"
#include "shell/new_game.h"
#include "support/memory_sink.h"

namespace {

// A started game whose output is counted and thrown away.
struct Started {
    std::unique_ptr<Game> state = std::make_unique<Game>();
    MemorySink sink;
    Output out{sink};
    Started() {
        sink.keep = false;
        start_new_game(*state, out);
    }
};

// A galaxy by the rule, system after system from its seed (the game takes the galaxies the
// compiler built with the same rule).
void BM_GenerateGalaxy(benchmark::State& s) {
    SystemSeed galaxy_seed = BASE_SEED;
    for (auto _ : s) {
        SystemSeed seed = galaxy_seed;
        for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i)
            benchmark::DoNotOptimize(generate_system(seed));
        advance_galaxy_seed(galaxy_seed);
    }
    s.SetItemsProcessed(s.iterations() * SYSTEM_COUNT);
}
BENCHMARK(BM_GenerateGalaxy);

void BM_GenerateMarket(benchmark::State& s) {
    StarSystem sys{};
    std::uint8_t fluctuation = 0;
    for (auto _ : s) {
        sys.economy = fluctuation & 7;
        benchmark::DoNotOptimize(generate_market(fluctuation++, sys));
    }
}
BENCHMARK(BM_GenerateMarket);

void BM_DescribeWholeGalaxy(benchmark::State& s) {
    Started game;
    for (auto _ : s) {
        for (const StarSystem& sys : game.state->galaxy->systems)
            report_system(game.out, sys, false);
        game.out.flush();
    }
    s.SetItemsProcessed(s.iterations() * SYSTEM_COUNT);
}
BENCHMARK(BM_DescribeWholeGalaxy);

void BM_LocalChart(benchmark::State& s) {
    Started game;
    std::uint16_t at = 0;
    for (auto _ : s) {
        const Game& g = *game.state;
        cmd_local(*g.galaxy, g.galaxy_number, at++ & 0xFF, g.ship.fuel, game.out);
        game.out.flush();
    }
}
BENCHMARK(BM_LocalChart);

void BM_FindSystem(benchmark::State& s) {
    Started game;
    const char* words[] = {"la", "di", "zaonce", "q", "xe", "ti", "orerve", "be"};
    std::size_t k = 0;
    for (auto _ : s) {
        const auto at = static_cast<std::uint16_t>(k * 37 & 0xFF);
        benchmark::DoNotOptimize(find_system(*game.state->galaxy, at, words[k++ % 8]));
    }
}
BENCHMARK(BM_FindSystem);

void BM_ParseCommand(benchmark::State& s) {
    Started game;
    // Commands that change nothing lasting, so every round does the same work.
    const char* lines[] = {"rand", "xyz", "hold 20", "cash 0", "buy xyz", "help", "mk"};
    std::size_t k = 0;
    for (auto _ : s) {
        char line[WORD_LEN];
        std::strncpy(line, lines[k++ % 7], WORD_LEN);
        benchmark::DoNotOptimize(parse_command(*game.state, game.out, line));
        game.out.flush();
    }
}
BENCHMARK(BM_ParseCommand);

void BM_MarketReport(benchmark::State& s) {
    Started game;
    for (auto _ : s) {
        char line[WORD_LEN] = "mkt";
        parse_command(*game.state, game.out, line);
        game.out.flush();
    }
}
BENCHMARK(BM_MarketReport);

// The browser's chart after a jump: the galaxy alone, drawn from the ship's system.
void BM_StarChart(benchmark::State& s) {
    ChartOptions options;
    options.mark_home = true;
    std::uint16_t at = 0;
    for (auto _ : s) {
        options.home = at++ & 0xFF;
        benchmark::DoNotOptimize(star_chart_svg(generate_galaxy(1), 1, options));
    }
}
BENCHMARK(BM_StarChart);

// ---------------------------------------------------------------------------------------
// The trade planner (quorvantix-atlas --format run): a whole plan as the program makes one,
// its travel map built afresh, from a new game's ship at starts spread over all eight
// galaxies, every 37th system of each (56 starts in turn). The counter `slowest` is the
// longest single plan of the run, in seconds.

// The starts the plans go round: galaxy and system.
std::pair<std::uint16_t, std::uint16_t> plan_start(std::size_t k) {
    constexpr std::size_t PER_GALAXY = 7;  // systems 0, 37, ..., 222
    return {static_cast<std::uint16_t>(1 + k / PER_GALAXY % GALAXY_COUNT),
            static_cast<std::uint16_t>(k % PER_GALAXY * 37)};
}

void plan_runs(benchmark::State& s, bool sneak) {
    Shape shape;
    shape.stops = static_cast<std::uint16_t>(s.range(0));
    shape.sneak = sneak;
    std::size_t k = 0;
    double slowest = 0;
    for (auto _ : s) {
        const auto [galaxy, from] = plan_start(k++);
        const auto began = std::chrono::steady_clock::now();
        const TravelMap map(generate_galaxy(galaxy), sneak);
        benchmark::DoNotOptimize(plan_run(map, start_at(galaxy, from, 1000, 20, 70, 0), shape));
        slowest = std::max(
            slowest,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    }
    s.counters["slowest"] = slowest;
}

void BM_PlanRun(benchmark::State& s) {
    plan_runs(s, false);
}
BENCHMARK(BM_PlanRun)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(56);

void BM_PlanRunSneaks(benchmark::State& s) {
    plan_runs(s, true);
}
BENCHMARK(BM_PlanRunSneaks)->Arg(3)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(56);

// Every start of every galaxy, 2,048 plans, once: a quarter of an hour, so it runs only when
// QV_BENCH_EVERY_START is set. `slowest` as above; `second_or_more` counts the plans that
// took a second or more.
void BM_PlanEveryStart(benchmark::State& s) {
    Shape shape;
    shape.stops = static_cast<std::uint16_t>(s.range(0));
    shape.sneak = s.range(1) != 0;
    double slowest = 0, seconds = 0;
    int second_or_more = 0;
    for (auto _ : s) {
        for (std::uint16_t g = 1; g <= GALAXY_COUNT; ++g) {
            for (std::uint16_t from = 0; from < SYSTEM_COUNT; ++from) {
                const auto began = std::chrono::steady_clock::now();
                const TravelMap map(generate_galaxy(g), shape.sneak);
                benchmark::DoNotOptimize(plan_run(map, start_at(g, from, 1000, 20, 70, 0), shape));
                const double took =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
                slowest = std::max(slowest, took);
                seconds += took;
                if (took >= 1) ++second_or_more;
            }
        }
    }
    s.counters["slowest"] = slowest;
    s.counters["mean"] = seconds / (GALAXY_COUNT * SYSTEM_COUNT);
    s.counters["second_or_more"] = second_or_more;
}
const bool every_start_registered = [] {
    if (std::getenv("QV_BENCH_EVERY_START") == nullptr) return false;
    benchmark::RegisterBenchmark("BM_PlanEveryStart", BM_PlanEveryStart)
        ->Args({4, 0})
        ->Args({4, 1})
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    return true;
}();

// The best run from a new game, every arrival's market known: the exhaustive search.
void BM_PlanExactRun(benchmark::State& s) {
    Shape shape;
    shape.stops = static_cast<std::uint16_t>(s.range(0));
    shape.sneak = s.range(1) != 0;
    shape.detours = static_cast<std::uint16_t>(s.range(2));
    const Start start = new_game_start(false);
    for (auto _ : s) {
        const TravelMap map(generate_galaxy(1), shape.sneak);
        benchmark::DoNotOptimize(plan_exact_run(map, start, shape));
    }
}
BENCHMARK(BM_PlanExactRun)
    ->Args({1, 0, DEFAULT_DETOURS[1]})
    ->Args({4, 0, DEFAULT_DETOURS[4]})
    ->Args({8, 0, DEFAULT_DETOURS[8]})
    ->Args({4, 1, DEFAULT_DETOURS[4]})
    ->Args({8, 1, DEFAULT_DETOURS[8]})
    ->Args({2, 0, MOST_DETOURS})
    ->Unit(benchmark::kMillisecond);

// The buying rule alone: a market of each economy and class, sold at each economy's mean
// prices, with the cash and hold of a ship early and late in a run.
void BM_PlanPurchase(benchmark::State& s) {
    Sold sold;
    sold.cash = s.range(0);
    sold.hold = 20;
    std::size_t k = 0;
    for (auto _ : s) {
        const auto here = static_cast<std::uint16_t>(k % ECONOMY_COUNT),
                   there = static_cast<std::uint16_t>(k / ECONOMY_COUNT % ECONOMY_COUNT);
        const int market_class =
            static_cast<int>(k / (ECONOMY_COUNT * ECONOMY_COUNT) % MARKET_CLASSES);
        sold.market = market_of_class(here, market_class);
        benchmark::DoNotOptimize(choose_cargo(rule_input(sold, mean_sale_values(there), 0, 0)));
        k = (k + 1) % (ECONOMY_COUNT * ECONOMY_COUNT * MARKET_CLASSES);
    }
}
BENCHMARK(BM_PlanPurchase)->Arg(1000)->Arg(10000);

// The forecast of one run of four stops from the samples, and of three exactly.
void BM_PlanForecast(benchmark::State& s) {
    const TravelMap map(generate_galaxy(1), false);
    const Start start = start_at(1, 7, 1000, 20, 70, 0);
    Shape shape;
    shape.stops = static_cast<std::uint16_t>(s.range(0));
    const PlannedRun run = plan_run(map, start, shape);
    for (auto _ : s)
        benchmark::DoNotOptimize(forecast_run(run));
}
BENCHMARK(BM_PlanForecast)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
