// The market report.
#include "market/market_report.h"

#include "market/commodities.h"
#include "shell/game_state.h"
#include "shell/output.h"
#include "shell/text.h"

namespace {

// The fixed parts of each line: its start with the name, and the unit with what follows.
constexpr auto LINE_STARTS = [] {
    std::array<FixedText<20>, GOODS_COUNT> starts{};
    for (std::size_t i = 0; i < GOODS_COUNT; ++i)
        starts[i].append("\n").append(goods_table[i].name).append("   ");
    return starts;
}();
constexpr auto UNIT_PARTS = [] {
    std::array<FixedText<8>, 3> parts{};
    for (std::size_t u = 0; u < 3; ++u)
        parts[u].append(unit_names[u]).append("   ");
    return parts;
}();

}  // namespace

void print_market(const GameState& state, Output& out, const Market& market) {
    // Each line is put together in place after one check for room: the start with the
    // name, the price, the stock with its unit, the cargo.
    constexpr std::size_t MOST_LINE = 20 + 16 + 3 + 16 + 8 + 16;
    for (std::uint16_t i = 0; i < GOODS_COUNT; ++i) {
        char* p = out.reserve(MOST_LINE);
        p = Output::format_text(p, LINE_STARTS[i].view());
        p = Output::format_tenths(p, market.price[i]);
        p = Output::format_text(p, "   ");
        p = Output::format_uint(p, market.quantity[i]);
        p = Output::format_text(p, UNIT_PARTS[goods_table[i].unit].view());
        p = Output::format_uint(p, state.cargo[i]);
        out.commit(p);
    }
}

bool cmd_mkt(GameState& state, Output& out, char*) {
    print_market(state, out, state.current_market);
    out.write("\nFuel :");
    out.write_tenths(state.fuel);
    // Shown signed: a hold of 32768 t or more appears negative.
    out.write("      Holdspace :");
    out.write_int(static_cast<std::int16_t>(state.holdspace));
    out.put('t');
    return true;
}
