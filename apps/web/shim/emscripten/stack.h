// Stands in for Emscripten's stack header where the engine is built natively: the stack
// calls give an empty stack, and neither the fuzz target nor the engine's tests ask for them.
#pragma once

#include <cstdint>

inline std::uintptr_t emscripten_stack_get_base() {
    return 0;
}
inline std::uintptr_t emscripten_stack_get_end() {
    return 0;
}
inline std::uintptr_t emscripten_stack_get_current() {
    return 0;
}
