// The C library's additive generator written out, so every build of the game draws the same.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The additive feedback generator behind glibc's srand()/rand(): 31 words of state, each new
// word the sum of the words 31 and 3 places back. A plain value: copying a game copies its
// chance with it, and nothing is shared between games.
class NativeGenerator {
  public:
    // As rand() before any srand(): seeded with 1.
    NativeGenerator() { seed(1); }

    // As srand(seed). A seed of 0 plays as 1.
    void seed(std::uint32_t seed);

    // As rand(): 0..2147483647.
    std::int32_t next();

    // False when the place of the next word lies outside the ring: no seeding and drawing
    // leaves that, but a generator copied in from outside (the browser's planner is handed
    // one) may hold it, and drawing from it would read past the words.
    bool in_range() const { return next_at_ < WORDS; }

  private:
    static constexpr std::size_t WORDS = 31;
    static constexpr std::size_t LAG = 3;

    // The last 31 words, word k at k mod 31.
    std::array<std::uint32_t, WORDS> words_{};
    // Where the next word goes: k mod 31.
    std::size_t next_at_ = 0;
};
