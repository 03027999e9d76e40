// Stands in for Emscripten's header where the browser edition's engine is built natively, for
// its fuzz target: the engine's calls are then plain C functions.
#pragma once

#define EMSCRIPTEN_KEEPALIVE
