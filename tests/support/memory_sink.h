// The one stand-in for where output goes, shared by the tests, the benchmarks and the fuzz
// target: it keeps (or only counts) what it is given, and can be told to fail.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string>

#include "io/output.h"

class MemorySink final : public Sink {
  public:
    bool write(const char* data, std::size_t size) override {
        ++writes;
        if (fail) return false;
        bytes += size;
        if (keep) text.append(data, size);
        return true;
    }
    int error() const override { return fail ? EPIPE : 0; }

    std::string text;       // everything written, while `keep`
    std::size_t bytes = 0;  // everything written
    int writes = 0;         // calls, failed ones included
    bool keep = true;       // false: count the bytes only, as a benchmark does
    bool fail = false;      // true: every write fails, as on a closed pipe
};

// An Output over a MemorySink, with what was printed taken a piece at a time.
class CapturedOutput {
  public:
    Output& out() { return out_; }
    MemorySink& sink() { return sink_; }
    // Everything printed since the last take(), which then starts afresh.
    std::string take() {
        out_.flush();
        std::string text = std::move(sink_.text);
        sink_.text.clear();
        return text;
    }

  private:
    MemorySink sink_;
    Output out_{sink_};
};
