// The best run where every arrival's market is known in advance: from a new game, whose
// set-up draws nothing, or from any point of a game, whose generators as they stand fix every
// later draw. Each arrival draws one value, whose low byte is its fluctuation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "planner/run/run.h"
#include "planner/travel/travel_map.h"
#include "random/generators.h"

// Whether a ship of `cash` and `tank` (tenths) at a stop does no worse from there than one of
// `other_cash` and `other_tank` at the same stop, system and arrival, all else alike: its cash
// would still be as much once it had bought the other's extra fuel. Cash pays for fuel at any
// dock and buying it later never costs more; more fuel in the tank is worth what it cost.
bool no_worse_off(std::int64_t cash, std::uint16_t tank, std::int64_t other_cash,
                  std::uint16_t other_tank);

// The fluctuations of the next `count` arrivals from these generators, the first first.
std::vector<std::uint8_t> arrival_fluctuations(Generators generators, std::size_t count);

// The run of the shape from `start`, whose generators decide every arrival's market, that ends
// with the most cash. Each leg goes by its fewest hops or by up to `shape.detours` more, each
// time the way of that many hops that burns the least fuel: a way round arrives later, on
// another draw, and so at another market. With every market known the rule buys the cargo that
// earns the most at the next stop's known prices, and more cash never hurts, so for each stop,
// system and number of arrivals only the runs of the most cash for their fuel in the tank are
// kept: the search is exhaustive over those runs.
//
// `progress`, when given, is told every so often how far the search has come: the stop whose
// states it is leaving, of how many, and its states so far, of how many there (called with
// `stop` equal to `stops` once it is done).
using SearchProgress = std::function<void(std::uint16_t stop, std::uint16_t stops, std::size_t done,
                                          std::size_t states)>;
PlannedRun plan_exact_run(const TravelMap& map, const Start& start, const Shape& shape,
                          const SearchProgress& progress = {});

// How often a long exact search says how far it has come: states left behind between.
inline constexpr std::size_t STATES_BETWEEN_PROGRESS = 1024;
