// The rule's answers kept by the canonical question they answer.
#include "planner/rule/rule_memo.h"

#include <utility>

#include "planner/records/hashing.h"

namespace {

std::uint64_t hash_of(const RuleInput& in) {
    std::uint64_t h = hash_mix(0, static_cast<std::uint64_t>(in.budget));
    h = hash_mix(h, static_cast<std::uint64_t>(in.room));
    h = hash_mix(h, static_cast<std::uint64_t>(in.risk));
    h = hash_mix_array(h, in.price);
    h = hash_mix_array(h, in.most);
    h = hash_mix_array(h, in.there.value);
    h = hash_mix_array(h, in.there.lowest);
    h = hash_mix_array(h, in.there.highest);
    h = hash_mix_array(h, in.there.takes);
    h = hash_mix(h, in.hold);
    // The mix's low bits, which name the place, from all of its bits.
    return h ^ (h >> 29) ^ (h >> 47);
}

// A memo starts with this many places and grows fourfold each time it has made as many answers
// as it has places, up to PLACES: a short plan asks a few thousand questions, and clearing
// 22 MiB of places for it would cost more than its search.
constexpr std::size_t FIRST_PLACES = 1024;

}  // namespace

Purchase RuleMemo::choose(const RuleInput& asked) {
    const RuleInput in = canonical(asked);
    if (in.room != NO_LIMIT) return choose_cargo(in);
    if (places_.empty()) places_.resize(FIRST_PLACES);
    Place* place = &places_[hash_of(in) & (places_.size() - 1)];
    if (place->used && place->input == in) {
        ++found_;
        return place->answer;
    }
    ++made_;
    if (made_ >= places_.size() && places_.size() < PLACES) {
        std::vector<Place> old = std::exchange(places_, std::vector<Place>(places_.size() * 4));
        for (Place& p : old) {
            if (p.used) places_[hash_of(p.input) & (places_.size() - 1)] = p;
        }
        place = &places_[hash_of(in) & (places_.size() - 1)];
    }
    *place = {true, in, choose_cargo(in)};
    return place->answer;
}
