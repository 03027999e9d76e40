// Star systems and galaxies from the seed words.
#include "galaxy/galaxy.h"

#include "galaxy/syllables.h"
#include "shell/game_state.h"
#include "shell/text.h"

StarSystem generate_system(SystemSeed& seed) {
    StarSystem sys{};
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

    const int pair_count = long_name ? 4 : 3;
    int at = 0;
    for (int k = 0; k < pair_count; ++k) {
        sys.name[at++] = SYLLABLE_BLOCK[NAME_PAIRS_OFFSET + 2 * pairs[k]];
        sys.name[at++] = SYLLABLE_BLOCK[NAME_PAIRS_OFFSET + 2 * pairs[k] + 1];
    }
    sys.name[at] = '\0';
    strip_char(sys.name, '.');
    return sys;
}

void generate_galaxy(GameState& state, std::uint16_t n) {
    SystemSeed seed = BASE_SEED;
    for (std::uint16_t i = 1; i < n; ++i)
        advance_galaxy_seed(seed);
    for (StarSystem& sys : state.systems)
        sys = generate_system(seed);
}
