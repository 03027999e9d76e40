// The local and info commands.
#include "navigation/charts.h"

#include <array>
#include <cstring>

#include "describe/system_report.h"
#include "galaxy/distance.h"
#include "io/output.h"
#include "ship/ship.h"

namespace {

constexpr std::int32_t CHART_SUM = largest_sum_within(TANK_SIZE);

// The distance of every sum the chart can show, worked out while compiling: a square root
// for each charted system costs more than the rest of the chart (see docs/performance.md).
constexpr auto CHART_DISTANCES = [] {
    std::array<std::uint16_t, CHART_SUM + 1> distances{};
    for (std::int32_t s = 0; s <= CHART_SUM; ++s)
        distances[static_cast<std::size_t>(s)] = distance_from_sum(s);
    return distances;
}();

// The next mark after `mark`, or null.
const void* next_mark(const void* mark, const std::uint8_t* end) {
    const auto* after = static_cast<const std::uint8_t*>(mark) + 1;
    return std::memchr(after, 1, static_cast<std::size_t>(end - after));
}

}  // namespace

bool cmd_local(const Galaxy& galaxy, std::int16_t galaxy_number, std::uint16_t current,
               std::uint16_t fuel, Output& out) {
    out.print("Galaxy number ", galaxy_number);
    // First a pass over the index's rows of positions marks the systems inside the box that
    // holds a full tank's range: the compiler makes it sixteen systems a step. memchr then
    // finds the marked ones, passing over the rest many at a time, and only those get the
    // distance rule's sum. Both pay in the whole-game benchmark (see docs/performance.md).
    constexpr std::uint8_t BOX_X = largest_step_within(CHART_SUM, 1);
    constexpr std::uint8_t BOX_Y = largest_step_within(CHART_SUM, 4);
    const GalaxyIndex& index = galaxy.index;
    const std::uint8_t hx = index.x[current];
    const std::uint8_t hy = index.y[current];
    std::uint8_t in_box[SYSTEM_COUNT];
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
        const std::uint8_t x = index.x[i];
        const std::uint8_t y = index.y[i];
        const auto dx = static_cast<std::uint8_t>(x > hx ? x - hx : hx - x);
        const auto dy = static_cast<std::uint8_t>(y > hy ? y - hy : hy - y);
        in_box[i] = (dx <= BOX_X) & (dy <= BOX_Y);
    }
    const StarSystem& here = galaxy.systems[current];
    const std::uint8_t* const end = in_box + SYSTEM_COUNT;
    const void* mark = std::memchr(in_box, 1, SYSTEM_COUNT);
    for (; mark != nullptr; mark = next_mark(mark, end)) {
        const auto i = static_cast<std::uint16_t>(static_cast<const std::uint8_t*>(mark) - in_box);
        const StarSystem& sys = galaxy.systems[i];
        const std::int32_t sum = distance_sum(here, sys);
        if (sum > CHART_SUM) continue;
        const std::uint16_t d = CHART_DISTANCES[static_cast<std::size_t>(sum)];
        out.print("\n ", d <= fuel ? '*' : '-', ' ');
        report_system(out, sys, true);
        out.print(" (", Tenths{d}, " LY)");
    }
    return true;
}

bool cmd_info(const Galaxy& galaxy, std::uint16_t current, Output& out, const char* rest) {
    report_system(out, galaxy.systems[find_system(galaxy, current, rest)], false);
    return true;
}
