// The commands that belong to no trade or travel: help, quit, rand and cash.
#pragma once

#include <cstdint>

#include "random/generators.h"

class Output;

bool cmd_help(Output& out);
// Asks the line loop to end the game; what was printed is still delivered.
bool cmd_quit(bool& quit_requested);
// Switches between the C library's generator and our own; neither loses its place.
bool cmd_rand(Generators& generators);
// Adds ten times the typed number, in tenths of a credit, to the cash.
bool cmd_cash(std::int32_t& cash, Output& out, const char* rest);
