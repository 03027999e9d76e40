// Buying and selling goods at the local market, and buying fuel.
#pragma once

#include <cstdint>

struct GameState;
class Output;

// Units of commodity i actually bought: limited by stock, hold room, cash and the cargo
// counter's range.
std::uint16_t buy_goods(GameState& state, std::uint16_t i, std::uint16_t amount);
// Units actually sold: limited by the cargo, the market counter's range and the cash's.
std::uint16_t sell_goods(GameState& state, std::uint16_t i, std::uint16_t amount);
// Tenths of a light year actually bought: limited by the tank and the cash.
std::uint16_t buy_fuel(GameState& state, std::uint16_t amount);

bool cmd_buy(GameState& state, Output& out, char* rest);
bool cmd_sell(GameState& state, Output& out, char* rest);
bool cmd_fuel(GameState& state, Output& out, char* rest);
