// The fields the atlas's JSON documents share: sums in tenths as numbers, and a system as its
// index and name.
#pragma once

#include <cmath>
#include <cstdint>

#include "galaxy/galaxy.h"
#include "json/json_writer.h"

// Tenths of a credit or of a light year as a number of credits or light years.
inline double tenths_as_units(std::int64_t tenths) {
    return static_cast<double>(tenths) / 10.0;
}
// A mean in tenths, to the nearest tenth.
inline double mean_tenths_as_units(double tenths) {
    return static_cast<double>(std::llround(tenths)) / 10.0;
}

// {"index": N, "name": "LAVE"}
inline void write_system_ref(JsonWriter& w, const Galaxy& galaxy, std::uint16_t system) {
    w.begin_object();
    w.key("index").value(static_cast<unsigned>(system));
    w.key("name").value(galaxy.systems[system].name);
    w.end_object();
}
