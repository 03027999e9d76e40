// The rule's answers kept by the canonical question they answer.
#include "planner/rule/rule_memo.h"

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

}  // namespace

Purchase RuleMemo::choose(const RuleInput& asked) {
    const RuleInput in = canonical(asked);
    if (in.room != NO_LIMIT) return choose_cargo(in);
    if (!places_) places_ = std::make_unique<Place[]>(PLACES);
    Place& place = places_[hash_of(in) & (PLACES - 1)];
    if (place.used && place.input == in) {
        ++found_;
        return place.answer;
    }
    ++made_;
    place = {true, in, choose_cargo(in)};
    return place.answer;
}
