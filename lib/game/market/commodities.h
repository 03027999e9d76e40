// The 17 commodities and the units they are traded in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/words.h"

inline constexpr std::uint16_t GOODS_COUNT = 17;  // commodities traded

// Every name is padded to the same length, which lines up the market's columns.
inline constexpr std::size_t GOODS_NAME_LEN = 12;

enum Unit : std::uint16_t { TONNES = 0, KILOGRAMS = 1, GRAMS = 2 };

struct Commodity {
    std::uint16_t price_base;
    std::int16_t
        economy_slope;  // added to the price byte, taken from the stock byte, per economy step
    std::uint16_t stock_base;
    std::uint16_t swing_mask;  // how far the fluctuation may move this commodity
    std::uint16_t unit;
    char name[WORD_LEN];  // GOODS_NAME_LEN characters, padded with spaces
};

inline constexpr std::uint16_t ALIEN_ITEMS = 16;  // never on offer

inline constexpr Commodity goods_table[GOODS_COUNT] = {
    {19, -2, 6, 0x01, TONNES, "Food        "},      {20, -1, 10, 0x03, TONNES, "Textiles    "},
    {65, -3, 2, 0x07, TONNES, "Radioactives"},      {40, -5, 226, 0x1F, TONNES, "Slaves      "},
    {83, -5, 251, 0x0F, TONNES, "Liquor/Wines"},    {196, 8, 54, 0x03, TONNES, "Luxuries    "},
    {235, 29, 8, 0x78, TONNES, "Narcotics   "},     {154, 14, 56, 0x03, TONNES, "Computers   "},
    {117, 6, 40, 0x07, TONNES, "Machinery   "},     {78, 1, 17, 0x1F, TONNES, "Alloys      "},
    {124, 13, 29, 0x07, TONNES, "Firearms    "},    {176, -9, 220, 0x3F, TONNES, "Furs        "},
    {32, -1, 53, 0x03, TONNES, "Minerals    "},     {97, -1, 66, 0x07, KILOGRAMS, "Gold        "},
    {171, -2, 55, 0x1F, KILOGRAMS, "Platinum    "}, {45, -1, 250, 0x0F, GRAMS, "Gem-Strones "},
    {53, 15, 192, 0x07, TONNES, "Alien Items "},
};

inline constexpr char unit_names[3][3] = {"t", "kg", "g"};

// Only goods in tonnes take room in the hold.
constexpr bool takes_hold_room(std::uint16_t commodity) {
    return goods_table[commodity].unit == TONNES;
}
