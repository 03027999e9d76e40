// The atlas program as a function, so that its options can be fuzzed as they are: the
// arguments in, the exit status out (0 answered, 1 a write error, 2 a bad argument).
#pragma once

#include <cstdint>
#include <limits>

// The most a run may ask of the planner: no limit for the program; the fuzz target keeps
// every run short.
struct AtlasLimits {
    std::uint64_t most_check_plays = std::numeric_limits<std::uint64_t>::max();
    std::uint16_t most_stops = std::numeric_limits<std::uint16_t>::max();
    std::uint16_t most_detours = std::numeric_limits<std::uint16_t>::max();
};

int atlas_main(int argc, char** argv, const AtlasLimits& limits = {});
