// A JSON document written as it goes: objects and arrays opened and closed, each member and
// element on a line of its own, indented a space a level. Small enough for the browser's
// planner, which writes its plans with it as the atlas does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
  public:
    // A member of the object open now: its key, then one value or an opened object or array.
    JsonWriter& key(std::string_view name);

    JsonWriter& begin_object();
    JsonWriter& end_object();
    JsonWriter& begin_array();
    JsonWriter& end_array();

    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(bool b);
    JsonWriter& value(std::int64_t n);
    JsonWriter& value(std::uint64_t n);
    JsonWriter& value(int n) { return value(static_cast<std::int64_t>(n)); }
    JsonWriter& value(unsigned n) { return value(static_cast<std::uint64_t>(n)); }
    // The shortest digits that read back as the same double, with ".0" on a whole number.
    JsonWriter& value(double d);
    JsonWriter& null();

    // The document, ended by a line feed, once every object and array is closed.
    std::string text() const { return out_ + "\n"; }

  private:
    void before_value();
    void close(char bracket);

    std::string out_;
    std::vector<bool> empty_;  // of each open object or array: nothing in it yet
    bool after_key_ = false;
};
