// The market report.
#include "market/market_report.h"

#include "market/commodities.h"
#include "shell/game_state.h"
#include "shell/output.h"

void print_market(const GameState& state, Output& out, const Market& market) {
    for (std::uint16_t i = 0; i < GOODS_COUNT; ++i) {
        out.write("\n");
        out.write(goods_table[i].name);
        out.print("   %.1f", market.price[i] / 10.0);
        out.print("   %u", static_cast<unsigned>(market.quantity[i]));
        out.write(unit_names[goods_table[i].unit]);
        out.print("   %u", static_cast<unsigned>(state.cargo[i]));
    }
}

bool cmd_mkt(GameState& state, Output& out, char*) {
    print_market(state, out, state.current_market);
    out.print("\nFuel :%.1f", state.fuel / 10.0);
    // Shown signed: a hold of 32768 t or more appears negative.
    out.print("      Holdspace :%it", static_cast<std::int16_t>(state.holdspace));
    return true;
}
