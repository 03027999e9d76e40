// A memo of the buying rule's answers.
#pragma once

#include <cstddef>
#include <vector>

#include "planner/records/cargo.h"
#include "planner/rule/rule.h"

// The rule's answers, kept by the canonical input they were made for; but near the cash's top,
// where every question is another and its answer quick. It keeps at most PLACES answers, each
// in the place its question's hash names, a new answer taking the place of the one there: a
// long check or a wide exact search asks millions of questions, most of them once, and the
// memo's memory stops growing however many (see docs/performance.md). The answers are the
// rule's either way; only how often one is worked out again depends on what was asked before.
class RuleMemo {
  public:
    static constexpr std::size_t PLACES = std::size_t{1} << 16;

    Purchase choose(const RuleInput& input);
    // Answers worked out (not found kept), and answers found: for the tests.
    std::size_t made() const { return made_; }
    std::size_t found() const { return found_; }

  private:
    struct Place {
        bool used = false;
        RuleInput input;
        Purchase answer;
    };
    std::vector<Place> places_;  // a power of two of them, made at the first question
    std::size_t made_ = 0, found_ = 0;
};
