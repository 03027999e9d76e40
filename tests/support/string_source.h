// Input from a string, handed out at most `chunk` bytes a read, as a pipe may split it.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "io/line_reader.h"

class StringSource final : public Source {
  public:
    explicit StringSource(std::string_view bytes, std::size_t chunk = 4096)
        : bytes_(bytes), chunk_(chunk) {}
    long read(char* buffer, std::size_t size) override {
        std::size_t n = bytes_.size() < size ? bytes_.size() : size;
        if (n > chunk_) n = chunk_;
        std::memcpy(buffer, bytes_.data(), n);
        bytes_.remove_prefix(n);
        return static_cast<long>(n);
    }

  private:
    std::string_view bytes_;
    std::size_t chunk_;
};
