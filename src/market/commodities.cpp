// The commodity table, in the order used by markets, cargo and trade names.
#include "market/commodities.h"

// Constant trade data: a row for each commodity, its name padded with spaces to twelve characters,
// and the short unit names. Rows are told apart by position alone; an extra row fails to compile,
// but a missing one leaves a zeroed row at the end.
const Commodity goods_table[GOODS_COUNT] = {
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

// Tonnes, kilograms, grams; five bytes hold up to four characters and the terminator.
const char unit_names[3][5] = {"t", "kg", "g"};
