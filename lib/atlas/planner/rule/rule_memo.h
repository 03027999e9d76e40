// A memo of the buying rule's answers.
#pragma once

#include <cstddef>
#include <unordered_map>

#include "planner/records/cargo.h"
#include "planner/rule/rule.h"

// The rule's answers, kept by the canonical input they were made for; but near the cash's top,
// where every question is another and its answer quick.
class RuleMemo {
  public:
    Purchase choose(const RuleInput& input);
    std::size_t size() const { return made_.size(); }

  private:
    struct Hash {
        std::size_t operator()(const RuleInput& input) const;
    };
    std::unordered_map<RuleInput, Purchase, Hash> made_;
};
