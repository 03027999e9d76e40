// What both of the browser edition's engines (the page's and the planner's, see engine_calls.h)
// share: the data buffer that their calls fill with text, and the pieces of JSON written in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engines {

// Text an engine hands the page besides the game's output: the layouts, the galaxy, the
// candidates of a completion, a plan. qv_data() says where it is.
extern std::string data;

// Names of systems, goods, economies, governments and fields: letters, digits, spaces, '-', '_'
// and '/', none of which JSON escapes.
void append_json_text(std::string& out, std::string_view text);
void append_number(std::string& out, std::uint32_t value);

}  // namespace engines
