// Trading: the three transactions and their commands.
#include "trade/trading.h"

#include <cstdint>

#include "io/amounts.h"
#include "io/output.h"
#include "io/words.h"
#include "market/commodities.h"

namespace {

// A limit worked out at full width, as a count: nothing from 65535 up limits a count.
std::uint16_t as_count(std::int64_t limit) {
    // Clamps before narrowing: 70000 becomes 65535, where a bare cast would give 4464. Callers
    // must not pass a negative limit.
    return limit > COUNTER_MAX ? COUNTER_MAX : static_cast<std::uint16_t>(limit);
}

struct TradeTexts {
    std::string_view refusal;  // printed without a line break before it
    std::string_view done;     // followed by the count
};

constexpr TradeTexts BUY_TEXTS = {"Cannot buy any ", "\nBuying "};
constexpr TradeTexts SELL_TEXTS = {"Cannot sell any ", "\nSelling "};

// What buy and sell share: the goods word, the amount, the match and the report.
bool trade(Ship& ship, Market& market, Output& out, char* rest, const TradeTexts& texts,
           std::uint16_t (*transact)(Ship&, Market&, std::uint16_t, std::uint16_t)) {
    char word[WORD_LEN];
    // Must come before the amount is read, as it moves `rest` past the goods word to the number.
    rest = split_word(rest, word);
    std::uint16_t amount = read_integer_amount(rest);
    // An amount read as 0 means one unit, so "buy food 0" asks for 1.
    if (amount == 0) amount = 1;
    const std::uint16_t row = match_word(word, goods_table, GOODS_COUNT);
    if (row == 0) {
        out.write("\nUnknown trade good");
        return false;
    }
    const std::uint16_t i = static_cast<std::uint16_t>(row - 1);
    // The transaction may cut the amount down, so the report below uses its result and not what
    // was typed.
    const std::uint16_t count = transact(ship, market, i, amount);
    if (count == 0) {
        out.write(texts.refusal);
    } else {
        out.write(texts.done);
        // Shown signed, as the game always has.
        out.print(static_cast<std::int16_t>(count), unit_names[goods_table[i].unit], " of ");
    }
    out.print(goods_table[i].name);
    // A trade cut to nothing still counts as a command carried out; only an unknown good gives
    // false.
    return true;
}

}  // namespace

// Works out the smallest limit before changing anything, then moves that one count through cargo,
// stock, cash and room so they stay in step. Asking for 15 with 20 in stock, room for 10 t, cash
// 100 and price 19 gives 15, then 10, then 100 / 19 = 5; the cost is 95 and 5 remains.
std::uint16_t buy_goods(Ship& ship, Market& market, std::uint16_t i, std::uint16_t amount) {
    // Also guards the division below: cash of -50 at price 19 would give -2, which as_count would
    // turn into 65534.
    if (ship.cash < 0) return 0;
    std::uint16_t count = min_u16(market.quantity[i], amount);
    if (takes_hold_room(i)) count = min_u16(ship.holdspace, count);
    count = min_u16(count, as_count(ship.cash / market.price[i]));
    // The cargo counter must not wrap and destroy what is aboard.
    count = min_u16(static_cast<std::uint16_t>(COUNTER_MAX - ship.cargo[i]), count);

    ship.cargo[i] = static_cast<std::uint16_t>(ship.cargo[i] + count);
    market.quantity[i] = static_cast<std::uint16_t>(market.quantity[i] - count);
    // The count is at most cash / price, so this cannot push the cash below zero.
    ship.cash -= static_cast<std::int32_t>(count) * market.price[i];
    if (takes_hold_room(i)) ship.holdspace = static_cast<std::uint16_t>(ship.holdspace - count);
    return count;
}

std::uint16_t sell_goods(Ship& ship, Market& market, std::uint16_t i, std::uint16_t amount) {
    const std::uint16_t price = market.price[i];
    std::uint16_t count = min_u16(ship.cargo[i], amount);
    // Neither the market's stock counter nor the cash may wrap.
    count = min_u16(static_cast<std::uint16_t>(COUNTER_MAX - market.quantity[i]), count);
    count = min_u16(count, as_count((std::int64_t{CASH_MAX} - ship.cash) / price));

    ship.cargo[i] = static_cast<std::uint16_t>(ship.cargo[i] - count);
    market.quantity[i] = static_cast<std::uint16_t>(market.quantity[i] + count);
    if (takes_hold_room(i)) ship.holdspace = static_cast<std::uint16_t>(ship.holdspace + count);
    ship.cash += static_cast<std::int32_t>(count) * price;
    return count;
}

std::uint16_t buy_fuel(Ship& ship, std::uint16_t amount) {
    // The sum is computed as int, so a large request cannot wrap past this test. With 60 in the
    // tank, a request for 25 is cut to 10.
    if (ship.fuel + amount > TANK_SIZE) amount = static_cast<std::uint16_t>(TANK_SIZE - ship.fuel);
    if (static_cast<std::int32_t>(amount) * FUEL_PRICE > ship.cash) {
        // Rounds down to what the cash covers: 15 buys 7 tenths for 14. Negative cash buys none.
        amount = ship.cash >= 0 ? static_cast<std::uint16_t>(ship.cash / FUEL_PRICE) : 0;
    }
    ship.fuel = static_cast<std::uint16_t>(ship.fuel + amount);
    ship.cash -= static_cast<std::int32_t>(amount) * FUEL_PRICE;
    return amount;
}

// The texts and the transaction must be passed as a matching pair, since trade() reports without
// knowing which one ran.
bool cmd_buy(Ship& ship, Market& market, Output& out, char* rest) {
    return trade(ship, market, out, rest, BUY_TEXTS, buy_goods);
}

bool cmd_sell(Ship& ship, Market& market, Output& out, char* rest) {
    return trade(ship, market, out, rest, SELL_TEXTS, sell_goods);
}

bool cmd_fuel(Ship& ship, Output& out, const char* rest) {
    // Parts below a tenth are dropped: 2.57 gives 25.
    const std::int32_t tenths = floor_to_int32(10.0 * read_decimal_amount(rest));
    const std::uint16_t count = buy_fuel(ship, static_cast<std::uint16_t>(tenths));  // modulo 65536
    if (count == 0) out.write("\nCan't buy any fuel");
    out.print("\nBuying ", Tenths{count}, "LY fuel");
    return true;
}
