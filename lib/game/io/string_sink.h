// A sink that keeps what it is given as a string: for front ends that hand the game's text
// on (the atlas's descriptions, the browser page's transcript).
#pragma once

#include <cstddef>
#include <string>

#include "io/output.h"

class StringSink final : public Sink {
  public:
    bool write(const char* data, std::size_t size) override {
        text.append(data, size);
        return true;
    }
    std::string text;
};
