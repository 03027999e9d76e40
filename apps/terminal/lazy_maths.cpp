// The maths functions that the trade planner calls, taken from the maths library only when
// the advisor first plans. The game itself needs none: with libm mapped at start-up, every
// game, piped or played, started 60 µs later (605 against 545 µs, about 11 %; see
// docs/performance.md), so these stand in for libm's own and open it on their first call,
// as the editor opens libedit only at a terminal.
#include <dlfcn.h>

#include <cstdlib>

namespace {

template <typename Function>
Function from_libm(const char* name) {
    static void* const library = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    void* const address = library != nullptr ? dlsym(library, name) : nullptr;
    if (address == nullptr) std::abort();  // the planner's process ends, and says so
    return reinterpret_cast<Function>(address);
}

using Unary = double (*)(double);
using Binary = double (*)(double, double);

}  // namespace

extern "C" {

double sqrt(double x) {
    static const Unary libm = from_libm<Unary>("sqrt");
    return libm(x);
}

double ceil(double x) {
    static const Unary libm = from_libm<Unary>("ceil");
    return libm(x);
}

double log(double x) {
    static const Unary libm = from_libm<Unary>("log");
    return libm(x);
}

double pow(double x, double y) {
    static const Binary libm = from_libm<Binary>("pow");
    return libm(x, y);
}
}
