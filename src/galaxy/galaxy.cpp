// Star systems and galaxies from the seed words.
#include "galaxy/galaxy.h"

#include <cstring>

#include "galaxy/syllables.h"
#include "shell/game_state.h"
#include "shell/text.h"

namespace {

// Writes the system of `seed` straight into its row of the table: a finished record copied
// in afterwards would be read back before its own stores had landed.
void build_system(SystemSeed& seed, StarSystem& sys) {
    const bool long_name = (seed.s0 & 0x40) != 0;
    sys.x = high_byte(seed.s1);
    sys.y = high_byte(seed.s0);
    sys.government = (seed.s1 >> 3) & 7;
    sys.economy = high_byte(seed.s0) & 7;
    if (sys.government <= 1) sys.economy |= 2;  // anarchies and feudal worlds are never rich
    sys.tech_level = static_cast<std::uint16_t>((high_byte(seed.s1) & 3) + (sys.economy ^ 7) +
                                                (sys.government >> 1) + (sys.government & 1));
    sys.population =
        static_cast<std::uint16_t>(4 * sys.tech_level + sys.economy + sys.government + 1);
    // At most 10 * 11 * 64 * 8 = 56320: fits 16 bits.
    sys.turnover = static_cast<std::uint16_t>(((sys.economy ^ 7) + 3) * (sys.government + 4) *
                                              sys.population * 8);
    sys.radius = static_cast<std::uint16_t>(256 * ((high_byte(seed.s2) & 15) + 11) + sys.x);
    sys.desc_seed = {low_byte(seed.s1), high_byte(seed.s1), low_byte(seed.s2), high_byte(seed.s2)};

    int pairs[4];
    pairs[0] = high_byte(seed.s2) & 31;
    for (int k = 1; k < 4; ++k) {
        step_seed(seed);
        pairs[k] = high_byte(seed.s2) & 31;
    }
    step_seed(seed);  // four steps in all, short name or long

    // The whole field is written, so that a rebuilt galaxy is the same byte for byte.
    std::memset(sys.name, 0, sizeof sys.name);
    const int pair_count = long_name ? 4 : 3;
    int at = 0;
    for (int k = 0; k < pair_count; ++k) {
        sys.name[at++] = SYLLABLE_BLOCK[NAME_PAIRS_OFFSET + 2 * pairs[k]];
        sys.name[at++] = SYLLABLE_BLOCK[NAME_PAIRS_OFFSET + 2 * pairs[k] + 1];
    }
    strip_char(sys.name, '.');
}

}  // namespace

StarSystem generate_system(SystemSeed& seed) {
    StarSystem sys{};
    build_system(seed, sys);
    return sys;
}

void generate_galaxy(GameState& state, std::uint16_t n) {
    SystemSeed seed = BASE_SEED;
    for (std::uint16_t i = 1; i < n; ++i)
        advance_galaxy_seed(seed);
    for (StarSystem& sys : state.systems)
        build_system(seed, sys);
    index_galaxy(state);
}

void index_galaxy(GameState& state) {
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
        const StarSystem& sys = state.systems[i];
        state.galaxy_index.x[i] = static_cast<std::uint8_t>(sys.x);
        state.galaxy_index.y[i] = static_cast<std::uint8_t>(sys.y);
        state.galaxy_index.name_start[i] = name_start_of(sys.name);
    }
}
