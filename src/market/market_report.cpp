// The market report.
#include "market/market_report.h"

#include "market/commodities.h"
#include "shell/game_state.h"
#include "shell/output.h"
#include "shell/text.h"

namespace {

constexpr auto UNIT_TEXTS = row_texts(unit_names);
constexpr auto GOODS_TEXTS = [] {
    std::array<std::string_view, GOODS_COUNT> texts{};
    for (std::size_t i = 0; i < GOODS_COUNT; ++i) texts[i] = goods_table[i].name;
    return texts;
}();

}  // namespace

void print_market(const GameState& state, Output& out, const Market& market) {
    for (std::uint16_t i = 0; i < GOODS_COUNT; ++i) {
        out.write("\n");
        out.write(GOODS_TEXTS[i]);
        out.write("   ");
        out.write_tenths(market.price[i]);
        out.write("   ");
        out.write_uint(market.quantity[i]);
        out.write(UNIT_TEXTS[goods_table[i].unit]);
        out.write("   ");
        out.write_uint(state.cargo[i]);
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
