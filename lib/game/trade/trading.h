// Buying and selling goods at the docked market, and buying fuel.
#pragma once

#include <cstdint>

#include "market/market.h"
#include "ship/ship.h"

class Output;

inline constexpr std::uint16_t FUEL_PRICE = 2;  // tenths of a credit per tenth of a light year

// The tops that a trade stops short of: a cargo or stock counter's, and the cash's.
inline constexpr std::uint16_t COUNTER_MAX = 65535;
inline constexpr std::int32_t CASH_MAX = 2147483647;

// The smaller of two counts, compared unsigned.
constexpr std::uint16_t min_u16(std::uint16_t a, std::uint16_t b) {
    return a < b ? a : b;
}

// What `tenths` of a light year of fuel cost, in tenths of a credit.
constexpr std::int64_t fuel_cost(std::int64_t tenths) {
    return tenths * FUEL_PRICE;
}

// The fuel to buy before a jump of `distance` tenths of a light year with `tank` tenths in
// the tank: what the tank lacks for it, nothing when it holds enough.
constexpr std::uint16_t fuel_lacking(std::uint16_t tank, std::uint16_t distance) {
    return distance > tank ? static_cast<std::uint16_t>(distance - tank) : 0;
}
// What is left in the tank after that jump, the lacking fuel bought first.
constexpr std::uint16_t tank_after(std::uint16_t tank, std::uint16_t distance) {
    return distance > tank ? 0 : static_cast<std::uint16_t>(tank - distance);
}

// Units of commodity i actually bought: limited by stock, hold room, cash and the cargo
// counter's range.
std::uint16_t buy_goods(Ship& ship, Market& market, std::uint16_t i, std::uint16_t amount);
// Units actually sold: limited by the cargo, the market counter's range and the cash's.
std::uint16_t sell_goods(Ship& ship, Market& market, std::uint16_t i, std::uint16_t amount);
// Tenths of a light year actually bought: limited by the tank and the cash.
std::uint16_t buy_fuel(Ship& ship, std::uint16_t amount);

bool cmd_buy(Ship& ship, Market& market, Output& out, char* rest);
bool cmd_sell(Ship& ship, Market& market, Output& out, char* rest);
bool cmd_fuel(Ship& ship, Output& out, const char* rest);
