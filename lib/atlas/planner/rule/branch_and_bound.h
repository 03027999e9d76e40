// The rule's exact search for its cargo: a branch and bound over the goods that earn.
#pragma once

#include <array>
#include <cstdint>

#include "market/commodities.h"
#include "planner/rule/items.h"
#include "planner/rule/rule.h"

// The counts of the first cargo in the rule's order among those that earn more than `floor`
// (one less than the gain of a cargo known to be within the limits): the most that any cargo
// earns, then of the cargos that earn it, the first in the market's order. `items` are the
// goods of a canonical input in the market's order; the search may reorder their charges.
std::array<std::int64_t, GOODS_COUNT> searched_counts(Item* items, int n, const RuleInput& in,
                                                      std::int64_t floor);
