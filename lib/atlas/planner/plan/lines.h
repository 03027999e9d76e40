// The game's command lines for a run: each one the game takes whole (19 characters at most),
// with words the game's lookups resolve to the intended good and system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "galaxy/galaxy.h"
#include "planner/rule/rule.h"
#include "planner/run/run.h"
#include "planner/run/stepper.h"
#include "planner/travel/travel_map.h"
#include "shell/commands.h"

// The shortest start of the good's name, two letters at least, that buy and sell find it by:
// "fo" for Food, "ali" for Alien Items.
std::string goods_word(std::uint16_t good);

std::string buy_line(std::uint16_t good, std::uint16_t count);   // "b fo 16"
std::string sell_line(std::uint16_t good, std::uint16_t count);  // "s fo 16"
// "f 4.4": a text that the fuel command reads as exactly these tenths of a light year.
std::string fuel_line(std::uint16_t tenths);
// "j zaonce", "sn zaonce" or "i zaonce": the command's shortest word and the system's full
// name, which finds the system from wherever a shorter start of it does. The one writer of the
// lines that name a system: the planner's hops and the browser's routes.
std::string system_line(Command command, const Galaxy& galaxy, std::uint16_t system);
// A hop's line: a jump's or a sneak's.
std::string hop_line(const Galaxy& galaxy, const Hop& hop);

// The line of one step.
std::string step_line(const Galaxy& galaxy, const Step& step);

// The lines at one stop: the sales of what is aboard, the fuel for the leg's first hop, the
// purchase, then each hop, with the fuel for it before it. `leg` is null at the last stop.
std::vector<std::string> stop_lines(const Galaxy& galaxy, const Purchase& aboard,
                                    const Purchase& bought, const Leg* leg,
                                    const std::vector<std::uint16_t>& fuel_bought);

// The lines at each stop of a run, the start first, for these purchases at the start and at
// each stop but the last (`bought[k]` at stop k): what is aboard is sold (at the start, the
// ship's own cargo), then the fuel, the purchase and the hops; up to the sales at stop
// `through` (the whole run by default), after which the stops have none.
std::vector<std::vector<std::string>> run_stop_lines(const PlannedRun& run,
                                                     const std::vector<Purchase>& bought,
                                                     std::optional<std::uint16_t> through = {});
