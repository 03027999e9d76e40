// The market report.
#include "market/market_report.h"

#include "core/game_state.h"
#include "io/output.h"
#include "io/words.h"
#include "market/commodities.h"

void print_market(const GameState& state, Output& out, const Market& market) {
    for (std::uint16_t i = 0; i < GOODS_COUNT; ++i) {
        const Commodity& goods = goods_table[i];
        out.print('\n', std::string_view(goods.name, GOODS_NAME_LEN), "   ",
                  Tenths{market.price[i]}, "   ", market.quantity[i], unit_names[goods.unit], "   ",
                  state.cargo[i]);
    }
}

bool cmd_mkt(GameState& state, Output& out, char*) {
    print_market(state, out, state.current_market);
    // The hold is shown signed: a hold of 32768 t or more appears negative.
    out.print("\nFuel :", Tenths{state.fuel},
              "      Holdspace :", static_cast<std::int16_t>(state.holdspace), 't');
    return true;
}
