// The market report.
#include "trade/market_report.h"

#include "io/output.h"
#include "market/commodities.h"

void print_market(Output& out, const Market& market, const std::uint16_t (&cargo)[GOODS_COUNT]) {
    for (std::uint16_t i = 0; i < GOODS_COUNT; ++i) {
        const Commodity& goods = goods_table[i];
        out.print('\n', std::string_view(goods.name, GOODS_NAME_LEN), "   ",
                  Tenths{market.price[i]}, "   ", market.quantity[i], unit_names[goods.unit], "   ",
                  cargo[i]);
    }
}

bool cmd_mkt(const Ship& ship, const Market& market, Output& out) {
    print_market(out, market, ship.cargo);
    // The hold is shown signed: a hold of 32768 t or more appears negative.
    out.print("\nFuel :", Tenths{ship.fuel},
              "      Holdspace :", static_cast<std::int16_t>(ship.holdspace), 't');
    return true;
}
