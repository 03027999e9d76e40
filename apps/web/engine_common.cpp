// What both engines share: the data buffer, the layouts of engine_calls.h, and the stack.
#include "engine_common.h"

#include <emscripten/stack.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine_calls.h"
#include "io/format.h"

namespace engines {

std::string data;

void append_json_text(std::string& out, std::string_view text) {
    out += '"';
    out += text;
    out += '"';
}

void append_number(std::string& out, std::uint32_t value) {
    char text[INT_TEXT_MOST];
    out.append(text, format_uint(text, value));
}

}  // namespace engines

namespace {

// The layouts as text laid out by the compiler: the page reads them before anything else, and
// text laid out as the page starts would add to its first prompt the compiling of the code
// that lays it out (0.2 ms of 3.9 under node, where functions are compiled when first called).
struct Field {
    std::string_view name;
    std::size_t value;  // an offset, or a count
};
struct LayoutText {
    char text[1024]{};
    std::size_t size = 0;

    constexpr void put(std::string_view piece) {
        for (const char c : piece)
            text[size++] = c;
    }
    constexpr void put(std::size_t value) {
        char digits[20]{};
        std::size_t n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n > 0)
            text[size++] = digits[--n];
    }
    constexpr void key(std::string_view name) {
        put(size == 0 ? "{\"" : ",\"");
        put(name);
        put("\":");
    }
    // "name":{"size":size,"field":offset,...}
    constexpr void layout(std::string_view name, std::size_t struct_size,
                          std::initializer_list<Field> fields) {
        key(name);
        put("{\"size\":");
        put(struct_size);
        for (const Field& f : fields) {
            put(",\"");
            put(f.name);
            put("\":");
            put(f.value);
        }
        put("}");
    }
};

constexpr LayoutText write_layout() {
    LayoutText t;
    t.layout("LineState", sizeof(LineState),
             {{"reply", offsetof(LineState, reply)},
              {"reply_size", offsetof(LineState, reply_size)},
              {"ended", offsetof(LineState, ended)},
              {"galaxy_number", offsetof(LineState, galaxy_number)},
              {"system", offsetof(LineState, system)},
              {"cash", offsetof(LineState, cash)},
              {"fuel", offsetof(LineState, fuel)},
              {"holdspace", offsetof(LineState, holdspace)},
              {"native_generator", offsetof(LineState, native_generator)},
              {"chart_changed", offsetof(LineState, chart_changed)},
              {"chart_draws", offsetof(LineState, chart_draws)},
              {"cargo", offsetof(LineState, cargo)},
              {"stock", offsetof(LineState, stock)},
              {"price", offsetof(LineState, price)}});
    t.layout("ChartView", sizeof(ChartView),
             {{"galaxy_number", offsetof(ChartView, galaxy_number)},
              {"home", offsetof(ChartView, home)},
              {"range", offsetof(ChartView, range)},
              {"distance", offsetof(ChartView, distance)},
              {"reach", offsetof(ChartView, reach)}});
    t.layout("PlanInput", sizeof(PlanInput), {});
    t.layout("Route", sizeof(Route),
             {{"from", offsetof(Route, from)},
              {"to", offsetof(Route, to)},
              {"reach", offsetof(Route, reach)},
              {"named", offsetof(Route, named)},
              {"count", offsetof(Route, count)},
              {"steps", offsetof(Route, steps)}});
    t.layout("RouteStep", sizeof(RouteStep),
             {{"to", offsetof(RouteStep, to)}, {"line", offsetof(RouteStep, line)}});
    // The sizes the page hands over or reads, and the numbers of Reach by name.
    for (const Field& f : {Field{"line_bytes", WORD_LEN}, Field{"goods", GOODS_COUNT},
                           Field{"systems", SYSTEM_COUNT}, Field{"route_most", ROUTE_MOST}}) {
        t.key(f.name);
        t.put(f.value);
    }
    t.key("reach");
    t.put("[\"here\",\"jump\",\"sneak\",\"hidden\",\"beyond_sneak\",\"nowhere\"]}");
    return t;
}
constexpr LayoutText LAYOUT = write_layout();
static_assert(LAYOUT.size < sizeof LAYOUT.text, "the layouts and their terminator");

}  // namespace

extern "C" {

const char* qv_layout() {
    return LAYOUT.text;
}

const char* qv_data() {
    return engines::data.data();
}

// The stack: its size, and the most of it any call has used since qv_stack_mark, for the
// test that holds the engine to a small stack. qv_stack_mark fills the unused part with a
// pattern that qv_stack_used then looks for.
constexpr unsigned char STACK_PATTERN = 0xA5;
constexpr std::size_t STACK_SPARE = 512;  // left alone below this call's own frame

std::size_t qv_stack_size() {
    return emscripten_stack_get_base() - emscripten_stack_get_end();
}
void qv_stack_mark() {
    const std::uintptr_t end = emscripten_stack_get_end();
    const std::uintptr_t below = emscripten_stack_get_current() - STACK_SPARE;
    std::memset(reinterpret_cast<void*>(end), STACK_PATTERN, below - end);
}
std::size_t qv_stack_used() {
    const auto* p = reinterpret_cast<const unsigned char*>(emscripten_stack_get_end());
    const auto* base = reinterpret_cast<const unsigned char*>(emscripten_stack_get_base());
    while (p < base && *p == STACK_PATTERN)
        ++p;
    return static_cast<std::size_t>(base - p);
}

}  // extern "C"
