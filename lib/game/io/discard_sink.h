// A sink that keeps nothing: for a game played only for the state it leaves (a planner's
// plays, a save played back), whose text nobody reads.
#pragma once

#include <cstddef>

#include "io/output.h"

class DiscardSink final : public Sink {
  public:
    bool write(const char*, std::size_t) override { return true; }
};
