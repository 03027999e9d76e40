// The mkt command: prices, stock and cargo of every commodity, then fuel and free hold.
#pragma once

#include <cstdint>

#include "market/market.h"
#include "ship/ship.h"

class Output;

// One line per commodity: name, price in credits, stock with its unit, cargo aboard.
void print_market(Output& out, const Market& market, const std::uint16_t (&cargo)[GOODS_COUNT]);
bool cmd_mkt(const Ship& ship, const Market& market, Output& out);
