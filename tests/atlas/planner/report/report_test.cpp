// A run's report: the lines it prints are lines a player can follow as printed.
#include "planner/report/report.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "io/discard_sink.h"
#include "io/output.h"
#include "shell/new_game.h"
#include "shell/prompt_loop.h"

namespace {

// A game played on from a new one by these lines, as the line loop answers them.
Game after_lines(const std::vector<std::string>& lines) {
    DiscardSink sink;
    const auto out = std::make_unique<Output>(sink);
    Game game = new_game();
    for (const std::string& line : lines)
        answer_text(game, *out, line);
    return game;
}

// A forecast's lines know the start's market alone, so they go as far as the sale at the
// first stop: typed as printed into the game the run starts from, every line is carried out
// whole (the stock here holds every unit bought, the fuel every hop; what arrives is sold), and
// the plan is made again there.
TEST(Report, AForecastsLinesAreCarriedOutWholeAsPrinted) {
    struct Case {
        const char* what;
        Start start;
        Shape shape;
        std::vector<std::string> played;  // the game's lines before the plan, if any
    };
    const auto shape = [](std::uint16_t stops, bool loop, bool sneak) {
        Shape s;
        s.stops = stops;
        s.loop = loop;
        s.sneak = sneak;
        return s;
    };
    const Case cases[] = {
        {"a new game, 3 stops by jumps",
         start_at(1, 7, 1000, 20, 70, 0),
         shape(3, false, false),
         {}},
        {"a new game, a loop of 2 by sneaks",
         start_at(1, 7, 1000, 20, 70, 0),
         shape(2, true, true),
         {}},
        {"galaxy 3, a large hold and cash",
         start_at(3, 100, 30000, 60, 70, 17),
         shape(4, false, false),
         {}},
        {"galaxy 8, little fuel", start_at(8, 22, 5000, 35, 12, 200), shape(3, false, false), {}},
        {"cargo aboard after a jump", {}, shape(3, false, false), {"b fo 5", "b co 1", "j zaonce"}},
        {"the own generator, after a galactic hyperspace",
         {},
         shape(2, false, true),
         {"rand", "c 500", "ho 40", "galhyp", "b ra 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunRequest request;
        request.shape = c.shape;
        Game game;
        if (c.played.empty()) {
            request.start = c.start;
            game = game_at(c.start.galaxy_number, {c.start.system, c.start.market}, c.start.ship,
                           new_game().generators);
        } else {
            game = after_lines(c.played);
            request.after = game;
            request.start = start_of_game(game);
            request.fluctuation.reset();
        }
        const RunReport report = plan_report(request);
        ASSERT_TRUE(report.found());
        ASSERT_EQ(report.plan_again_at, std::optional<std::uint16_t>(1));
        const std::vector<std::string>& at_start = report.stops[0].lines;
        const std::vector<std::string>& at_first = report.stops[1].lines;
        ASSERT_EQ(report.lines.size(), at_start.size() + at_first.size());
        for (std::uint16_t k = 2; k < report.stops.size(); ++k)
            EXPECT_TRUE(report.stops[k].lines.empty()) << k;

        DiscardSink sink;
        const auto out = std::make_unique<Output>(sink);
        for (const std::string& line : at_start)
            ASSERT_TRUE(answer_text(game, *out, line)) << line;
        // Bought whole, and there.
        EXPECT_EQ(game.dock.current_system, report.run.system(1));
        for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
            EXPECT_EQ(game.ship.cargo[g], report.stops[0].bought.count[g]) << g;
        for (const std::string& line : at_first)
            ASSERT_TRUE(answer_text(game, *out, line)) << line;
        // Sold whole.
        for (std::uint16_t g = 0; g < GOODS_COUNT; ++g)
            EXPECT_EQ(game.ship.cargo[g], 0) << g;
    }
}

// A run of one stop ends at the first stop's sale: nothing is left to plan again.
TEST(Report, AForecastOfOneStopPrintsItAll) {
    RunRequest request;
    request.start = start_at(1, 7, 1000, 20, 70, 0);
    request.shape.stops = 1;
    const RunReport report = plan_report(request);
    ASSERT_TRUE(report.found());
    EXPECT_FALSE(report.plan_again_at);
    EXPECT_FALSE(report.stops[1].lines.empty());
}

}  // namespace
