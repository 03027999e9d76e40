// The four-byte seed of a system's description, and the state of the generator that runs on it.
#pragma once

#include <cstdint>

struct DescSeed {
    std::uint8_t r0, r1, r2, r3;
};
