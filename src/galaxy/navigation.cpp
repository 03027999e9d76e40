// Distances, system lookup, the local chart and info.
#include "galaxy/navigation.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "describe/system_report.h"
#include "shell/game_state.h"
#include "shell/output.h"
#include "shell/text.h"

std::int16_t round_to_int(double v) {
    return static_cast<std::int16_t>(std::floor(v + 0.5));
}

std::uint16_t min_u16(std::uint16_t a, std::uint16_t b) {
    return a < b ? a : b;
}

std::int32_t distance_sum(const StarSystem& a, const StarSystem& b) {
    return sum_of(a.x - b.x, a.y - b.y);
}

std::uint16_t distance_from_sum(std::int32_t s) {
    return static_cast<std::uint16_t>(round_to_int(4.0 * std::sqrt(static_cast<double>(s))));
}

std::uint16_t system_distance(const StarSystem& a, const StarSystem& b) {
    return distance_from_sum(distance_sum(a, b));
}

namespace {

// Calls visit(i) for every system i whose mark is set, in table order, passing over eight
// unmarked systems at a time.
template <typename Visit>
void for_each_marked(const std::uint8_t (&marks)[SYSTEM_COUNT], Visit&& visit) {
    for (std::uint16_t base = 0; base < SYSTEM_COUNT; base += 8) {
        if constexpr (std::endian::native == std::endian::little) {
            std::uint64_t eight;
            std::memcpy(&eight, marks + base, sizeof eight);
            for (; eight != 0; eight &= eight - 1) {  // marks are 0 or 1: one bit a byte
                visit(static_cast<std::uint16_t>(base + std::countr_zero(eight) / 8));
            }
        } else {
            for (std::uint16_t i = base; i < base + 8; ++i) {
                if (marks[i] != 0) visit(i);
            }
        }
    }
}

}  // namespace

std::uint16_t find_system(const GameState& state, const char* word) {
    if (word[0] == '\0') return state.current_system;  // an empty word matches no name
    // Only the names in the word's letter bucket can match; of those, the ones whose first
    // two letters could match (one for a one-letter word) get the whole test. For a word of
    // one or two letters that quick test is the whole test: letters that differ only in
    // bit 5 are the same letter in the other case.
    const std::uint16_t mask = word[1] == '\0' ? 0x00DF : 0xDFDF;
    const std::uint16_t wanted = name_start_of(word) & mask;
    auto letter = [](char c) { return upper_char(c) >= 'A' && upper_char(c) <= 'Z'; };
    const bool quick_test_decides =
        letter(word[0]) && (word[1] == '\0' || (letter(word[1]) && word[2] == '\0'));

    // The nearest match, the lowest index among equally near ones: the first match in
    // table order whose sum gives the smallest distance. Distances grow with sums, so one
    // square root finds that distance.
    const GalaxyIndex& index = state.galaxy_index;
    const std::int32_t hx = index.x[state.current_system];
    const std::int32_t hy = index.y[state.current_system];
    std::uint16_t matches[SYSTEM_COUNT];
    std::int32_t sums[SYSTEM_COUNT];
    int count = 0;
    std::int32_t smallest = std::numeric_limits<std::int32_t>::max();
    const int bucket = letter_bucket(word[0]);
    for (std::uint16_t k = index.letter_start[bucket]; k < index.letter_start[bucket + 1]; ++k) {
        const std::uint8_t i = index.by_letter[k];
        if ((index.name_start[i] & mask) != wanted) continue;
        if (!quick_test_decides && !is_prefix(word, state.systems[i].name)) continue;
        const std::int32_t s = sum_of(index.x[i] - hx, index.y[i] - hy);
        matches[count] = i;
        sums[count++] = s;
        if (s < smallest) smallest = s;
    }
    if (count == 0) return state.current_system;
    const std::int32_t nearest = largest_sum_within(distance_from_sum(smallest));
    for (int k = 0;; ++k) {
        if (sums[k] <= nearest) return matches[k];
    }
}

bool cmd_local(GameState& state, Output& out, char*) {
    out.write("Galaxy number ");
    out.write_int(state.galaxy_number);
    // Mark the systems inside the box that holds a tank's range, over the index's
    // contiguous rows of bytes: sixteen systems to a machine word. Only those get the exact
    // test of their sum, and only those in range a square root.
    constexpr std::int32_t CHART_SUM = largest_sum_within(TANK_SIZE);
    constexpr std::uint8_t BOX_X = [] {  // the largest |dx| with dx * dx <= CHART_SUM
        std::uint8_t d = 0;
        while ((d + 1) * (d + 1) <= CHART_SUM)
            ++d;
        return d;
    }();
    constexpr std::uint8_t BOX_Y = [] {  // the largest |dy| with (dy * dy) / 4 <= CHART_SUM
        std::uint8_t d = 0;
        while ((d + 1) * (d + 1) / 4 <= CHART_SUM)
            ++d;
        return d;
    }();
    const GalaxyIndex& index = state.galaxy_index;
    const std::uint8_t hx = index.x[state.current_system];
    const std::uint8_t hy = index.y[state.current_system];
    std::uint8_t marks[SYSTEM_COUNT];
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
        const std::uint8_t x = index.x[i];
        const std::uint8_t y = index.y[i];
        const auto adx = static_cast<std::uint8_t>(x > hx ? x - hx : hx - x);
        const auto ady = static_cast<std::uint8_t>(y > hy ? y - hy : hy - y);
        marks[i] = (adx <= BOX_X) & (ady <= BOX_Y);
    }
    for_each_marked(marks, [&](std::uint16_t i) {
        const std::int32_t s = sum_of(index.x[i] - hx, index.y[i] - hy);
        if (s > CHART_SUM) return;
        const StarSystem& sys = state.systems[i];
        const std::uint16_t d = CHART_DISTANCES[static_cast<std::size_t>(s)];
        out.write(d <= state.fuel ? std::string_view("\n * ") : std::string_view("\n - "));
        report_system(state, out, sys, true);
        char* p = out.reserve(32);
        p = Output::format_text(p, " (");
        p = Output::format_tenths(p, d);
        out.commit(Output::format_text(p, " LY)"));
    });
    return true;
}

bool cmd_info(GameState& state, Output& out, char* rest) {
    report_system(state, out, state.systems[find_system(state, rest)], false);
    return true;
}
