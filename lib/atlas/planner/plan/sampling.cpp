// Each run's own seed of samples.
#include "planner/plan/sampling.h"

#include "planner/records/hashing.h"

// Chains the galaxy, start system and each leg's destination and hop count through hash_mix, so
// runs differing only in purchases share a seed.
std::uint64_t sample_seed(const PlannedRun& run, std::uint64_t seed) {
    std::uint64_t h = hash_mix(seed, run.start.galaxy_number);
    h = hash_mix(h, run.start.system);
    for (const Leg& leg : run.legs) {
        h = hash_mix(h, leg.to);
        h = hash_mix(h, leg.hops.size());
    }
    return h;
}
