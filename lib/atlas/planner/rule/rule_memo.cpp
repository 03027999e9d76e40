// The rule's answers kept by the canonical question they answer.
#include "planner/rule/rule_memo.h"

#include "planner/records/hashing.h"

std::size_t RuleMemo::Hash::operator()(const RuleInput& in) const {
    std::uint64_t h = hash_mix(0, static_cast<std::uint64_t>(in.budget));
    h = hash_mix(h, static_cast<std::uint64_t>(in.room));
    h = hash_mix(h, static_cast<std::uint64_t>(in.risk));
    h = hash_mix_array(h, in.price);
    h = hash_mix_array(h, in.most);
    h = hash_mix_array(h, in.there.value);
    h = hash_mix_array(h, in.there.lowest);
    h = hash_mix_array(h, in.there.highest);
    h = hash_mix_array(h, in.there.takes);
    return static_cast<std::size_t>(hash_mix(h, in.hold));
}

Purchase RuleMemo::choose(const RuleInput& asked) {
    const RuleInput in = canonical(asked);
    if (in.room != NO_LIMIT) return choose_cargo(in);
    const auto found = made_.find(in);
    if (found != made_.end()) return found->second;
    return made_.emplace(in, choose_cargo(in)).first->second;
}
