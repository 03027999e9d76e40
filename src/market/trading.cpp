// Trading: the three transactions and their commands.
#include "market/trading.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/game_state.h"
#include "core/numbers.h"
#include "io/amounts.h"
#include "io/output.h"
#include "io/words.h"
#include "market/commodities.h"

namespace {

// Turns a typed trade into changes to cargo, market stock, cash and free hold. Goods commands
// share one parser, which calls the buying or selling transaction through a function pointer and
// reports the count it returns; fuel has its own command. Each transaction first cuts the request
// down to what every limit allows and only then changes the state, so a partial deal is normal and
// a count of zero leaves the balances unchanged.
constexpr std::uint16_t COUNTER_MAX = std::numeric_limits<std::uint16_t>::max();
// Held in 64 bits because subtracting a negative balance from it gives more than 32 signed bits
// can hold.
constexpr std::int64_t CASH_MAX = std::numeric_limits<std::int32_t>::max();

// A limit worked out at full width, as a count: nothing from 65535 up limits a count.
std::uint16_t as_count(std::int64_t limit) {
    // A plain cast would turn a limit of 70000 into 4464 and cut the deal for no reason. The limit
    // must not be negative.
    return limit > COUNTER_MAX ? COUNTER_MAX : static_cast<std::uint16_t>(limit);
}

struct TradeTexts {
    std::string_view refusal;  // printed without a line break before it
    std::string_view done;     // followed by the count
};

constexpr TradeTexts BUY_TEXTS = {"Cannot buy any ", "\nBuying "};
constexpr TradeTexts SELL_TEXTS = {"Cannot sell any ", "\nSelling "};

// What buy and sell share: the goods word, the amount, the match and the report.
bool trade(GameState& state, Output& out, char* rest, const TradeTexts& texts,
           std::uint16_t (*transact)(GameState&, std::uint16_t, std::uint16_t)) {
    char word[WORD_LEN];
    rest = split_word(rest, word);
    std::uint16_t amount = read_integer_amount(rest);
    // An amount of zero trades one unit.
    if (amount == 0) amount = 1;
    const std::uint16_t row = match_word(word, state.goods_names, GOODS_COUNT);
    if (row == 0) {
        out.write("\nUnknown trade good");
        return false;
    }
    // Rows count from 1 so that 0 can mean no match; the tables are indexed from 0.
    const std::uint16_t i = static_cast<std::uint16_t>(row - 1);
    const std::uint16_t count = transact(state, i, amount);
    // Zero is still a handled command and returns true; only an unknown good returns false.
    if (count == 0) {
        out.write(texts.refusal);
    } else {
        out.write(texts.done);
        // Shown signed, as the game always has.
        out.print(static_cast<std::int16_t>(count), unit_names[goods_table[i].unit], " of ");
    }
    out.print(state.goods_names[i]);
    return true;
}

}  // namespace

std::uint16_t buy_goods(GameState& state, std::uint16_t i, std::uint16_t amount) {
    // A negative balance must stop here: a limit of -10 would be cast to 65526 units.
    if (state.cash < 0) return 0;
    std::uint16_t count = min_u16(state.current_market.quantity[i], amount);
    if (takes_hold_room(i)) count = min_u16(state.holdspace, count);
    // Cash and price are both in tenths and the division rounds down: 1000 at 94 each pays for 10,
    // so the cost cannot exceed the cash.
    count = min_u16(count, as_count(state.cash / state.current_market.price[i]));
    // The cargo counter must not wrap and destroy what is aboard.
    count = min_u16(static_cast<std::uint16_t>(COUNTER_MAX - state.cargo[i]), count);

    state.cargo[i] = static_cast<std::uint16_t>(state.cargo[i] + count);
    state.current_market.quantity[i] =
        static_cast<std::uint16_t>(state.current_market.quantity[i] - count);
    state.cash -= static_cast<std::int32_t>(count) * state.current_market.price[i];
    // Uses the same test as the limit above and as selling, so free room and tonnage move by equal
    // and opposite amounts.
    if (takes_hold_room(i)) state.holdspace = static_cast<std::uint16_t>(state.holdspace - count);
    return count;
}

std::uint16_t sell_goods(GameState& state, std::uint16_t i, std::uint16_t amount) {
    const std::uint16_t price = state.current_market.price[i];
    std::uint16_t count = min_u16(state.cargo[i], amount);
    // Neither the market's stock counter nor the cash may wrap.
    count =
        min_u16(static_cast<std::uint16_t>(COUNTER_MAX - state.current_market.quantity[i]), count);
    // With 500 tenths left below CASH_MAX and a price of 94, at most 5 units can be sold.
    count = min_u16(count, as_count((CASH_MAX - state.cash) / price));

    state.cargo[i] = static_cast<std::uint16_t>(state.cargo[i] - count);
    state.current_market.quantity[i] =
        static_cast<std::uint16_t>(state.current_market.quantity[i] + count);
    if (takes_hold_room(i)) state.holdspace = static_cast<std::uint16_t>(state.holdspace + count);
    state.cash += static_cast<std::int32_t>(count) * price;
    return count;
}

std::uint16_t buy_fuel(GameState& state, std::uint16_t amount) {
    // The sum is an int, so a request of 65535 with 50 in the tank gives 65585 and is caught, not
    // wrapped.
    if (state.fuel + amount > TANK_SIZE)
        amount = static_cast<std::uint16_t>(TANK_SIZE - state.fuel);
    // Runs after the tank limit, so cash is compared with the cost of fuel that fits. A negative
    // balance buys none.
    if (static_cast<std::int32_t>(amount) * FUEL_PRICE > state.cash) {
        amount = state.cash >= 0 ? static_cast<std::uint16_t>(state.cash / FUEL_PRICE) : 0;
    }
    state.fuel = static_cast<std::uint16_t>(state.fuel + amount);
    state.cash -= static_cast<std::int32_t>(amount) * FUEL_PRICE;
    return amount;
}

bool cmd_buy(GameState& state, Output& out, char* rest) {
    return trade(state, out, rest, BUY_TEXTS, buy_goods);
}

bool cmd_sell(GameState& state, Output& out, char* rest) {
    return trade(state, out, rest, SELL_TEXTS, sell_goods);
}

bool cmd_fuel(GameState& state, Output& out, char* rest) {
    // Rounds down to whole tenths: 2.55 light years become 25.
    const std::int32_t tenths = clamp_to_int32(std::floor(10.0 * read_decimal_amount(rest)));
    const std::uint16_t count =
        buy_fuel(state, static_cast<std::uint16_t>(tenths));  // modulo 65536
    if (count == 0) out.write("\nCan't buy any fuel");
    out.print("\nBuying ", Tenths{count}, "LY fuel");
    return true;
}
