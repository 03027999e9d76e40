// Micro-benchmarks of the work behind each command: galaxies, markets, descriptions, the
// chart, system lookup and dispatch. They measure; nothing here asserts a time.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "chart/star_chart.h"
#include "describe/system_report.h"
#include "galaxy/distance.h"
#include "galaxy/galaxy.h"
#include "io/output.h"
#include "market/market_generation.h"
#include "navigation/charts.h"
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

}  // namespace
