// The mkt command: prices, stock and cargo of every commodity, then fuel and free hold.
#pragma once

#include "core/market.h"

struct GameState;
class Output;

// One line per commodity: name, price in credits, stock with its unit, cargo.
void print_market(const GameState& state, Output& out, const Market& market);
bool cmd_mkt(GameState& state, Output& out, char* rest);
