// The hash mix the planner's tables key their records with.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline std::uint64_t hash_mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

// An array of narrow values mixed a word at a time.
template <typename Array>
std::uint64_t hash_mix_array(std::uint64_t h, const Array& a) {
    constexpr std::size_t per_word = sizeof(std::uint64_t) / sizeof a[0];
    for (std::size_t i = 0; i < a.size(); i += per_word) {
        std::uint64_t word = 0;
        std::memcpy(&word, &a[i], std::min(per_word, a.size() - i) * sizeof a[0]);
        h = hash_mix(h, word);
    }
    return h;
}
