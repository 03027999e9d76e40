// Speed of the work a player waits for: building a galaxy, describing systems, whole games.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "describe/description.h"
#include "describe/system_report.h"
#include "galaxy/galaxy.h"
#include "shell/game_state.h"
#include "shell/line_reader.h"
#include "shell/main_loop.h"
#include "shell/new_game.h"
#include "shell/output.h"

namespace {

class NullSink final : public Sink {
  public:
    bool write(const char*, std::size_t size) override {
        bytes += size;
        return true;
    }
    std::size_t bytes = 0;
};

void BM_GenerateGalaxy(benchmark::State& s) {
    auto state = std::make_unique<GameState>();
    std::uint16_t n = 1;
    for (auto _ : s) {
        generate_galaxy(*state, n);
        n = static_cast<std::uint16_t>(n % 8 + 1);
        benchmark::DoNotOptimize(state->systems[255]);
    }
}
BENCHMARK(BM_GenerateGalaxy);

void BM_DescribeWholeGalaxy(benchmark::State& s) {
    auto state = std::make_unique<GameState>();
    generate_galaxy(*state, 1);
    NullSink sink;
    Output out(sink);
    for (auto _ : s) {
        for (const StarSystem& sys : state->systems)
            report_system(*state, out, sys, false);
        out.flush();
    }
    s.SetItemsProcessed(s.iterations() * SYSTEM_COUNT);
}
BENCHMARK(BM_DescribeWholeGalaxy);

// A whole game of trading, travel and reports, as a player's script would run it.
void BM_ScriptedGame(benchmark::State& s) {
    std::string script;
    const char* rounds[] = {"rand",      "buy food 5", "jump diso",  "sell food 5", "mkt",
                            "local",     "fuel 7",     "sneak lave", "info zaonce", "galhyp",
                            "buy min 3", "sell min 3", "hold 30",    "cash 10"};
    for (int i = 0; i < 200; ++i) {
        for (const char* line : rounds)
            script += std::string(line) + "\n";
    }
    auto state = std::make_unique<GameState>();
    for (auto _ : s) {
        *state = GameState{};
        NullSink sink;
        Output out(sink);
        StringSource source(script);
        LineReader in(source);
        start_new_game(*state, out);
        run_prompt_loop(*state, in, out);
        benchmark::DoNotOptimize(sink.bytes);
    }
    s.SetItemsProcessed(s.iterations() * 200 * static_cast<std::int64_t>(std::size(rounds)));
}
BENCHMARK(BM_ScriptedGame);

}  // namespace
