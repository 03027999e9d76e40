// The 17 commodities and the units they are traded in.
#pragma once

#include <cstdint>

#include "shell/constants.h"

enum Unit : std::uint16_t { TONNES = 0, KILOGRAMS = 1, GRAMS = 2 };

struct Commodity {
    std::uint16_t price_base;
    std::int16_t
        economy_slope;  // added to the price byte, taken from the stock byte, per economy step
    std::uint16_t stock_base;
    std::uint16_t swing_mask;  // how far the fluctuation may move this commodity
    std::uint16_t unit;
    char name[WORD_LEN];  // 12 characters, padded with spaces
};

inline constexpr std::uint16_t ALIEN_ITEMS = 16;  // never on offer

extern const Commodity goods_table[GOODS_COUNT];
extern const char unit_names[3][5];

// Only goods in tonnes take room in the hold.
inline bool takes_hold_room(std::uint16_t commodity) {
    return goods_table[commodity].unit == TONNES;
}
