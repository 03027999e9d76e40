// Fixed numbers of the game: table sizes, the tank, the price of fuel.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t SYSTEM_COUNT = 256;  // star systems in a galaxy
inline constexpr std::uint16_t GOODS_COUNT = 17;    // commodities traded
inline constexpr std::uint16_t COMMAND_COUNT = 14;  // rows of the command table
inline constexpr std::uint16_t GALAXY_COUNT = 8;    // galaxy numbers run 1..8
inline constexpr std::uint16_t FUEL_PRICE = 2;      // tenths of a credit per tenth of a light year
inline constexpr std::uint16_t TANK_SIZE = 70;      // tenths of a light year
inline constexpr std::uint16_t SNEAK_FUEL = 666;    // range lent to a sneak, in tenths of a LY
