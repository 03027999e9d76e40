// Star systems and galaxies from the seed words.
#include "galaxy/galaxy.h"

#include <array>

#include "galaxy/syllables.h"
#include "io/words.h"

namespace {

// Writes the system of `seed` into `sys` and steps the seed to the next system's.
// constexpr: the compiler builds the eight galaxies with it.
constexpr void build_system(SystemSeed& seed, StarSystem& sys) {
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

    int pairs[4] = {high_byte(seed.s2) & 31, 0, 0, 0};
    for (int k = 1; k < 4; ++k) {
        step_seed(seed);
        pairs[k] = high_byte(seed.s2) & 31;
    }
    step_seed(seed);  // four steps in all, short name or long

    // The three or four pairs, then the full stops taken out. The whole field is written,
    // so that every copy of a galaxy is the same byte for byte.
    for (char& c : sys.name)
        c = '\0';
    const int kept = long_name ? 4 : 3;
    for (int k = 0; k < kept; ++k) {
        sys.name[2 * k] = SYLLABLE_BLOCK[NAME_PAIRS_OFFSET + 2 * pairs[k]];
        sys.name[2 * k + 1] = SYLLABLE_BLOCK[NAME_PAIRS_OFFSET + 2 * pairs[k] + 1];
    }
    strip_char(sys.name, '.');
}

// The eight galaxies, built by the compiler from the base seed with the same build_system
// that generate_system runs: a change of galaxy then costs nothing.
constexpr std::array<Galaxy, GALAXY_COUNT> build_galaxies() {
    std::array<Galaxy, GALAXY_COUNT> galaxies{};
    SystemSeed galaxy_seed = BASE_SEED;
    for (Galaxy& galaxy : galaxies) {
        SystemSeed seed = galaxy_seed;
        for (StarSystem& sys : galaxy.systems)
            build_system(seed, sys);
        build_index(galaxy.index, galaxy.systems);
        advance_galaxy_seed(galaxy_seed);
    }
    return galaxies;
}

constexpr std::array<Galaxy, GALAXY_COUNT> GALAXIES = build_galaxies();

}  // namespace

StarSystem generate_system(SystemSeed& seed) {
    StarSystem sys{};
    build_system(seed, sys);
    return sys;
}

const Galaxy& generate_galaxy(std::uint16_t n) {
    // Galaxy n is the base seed advanced n - 1 times (none for n = 0), and eight advances
    // come back round.
    const auto advances = static_cast<std::uint16_t>(n > 1 ? (n - 1) % GALAXY_COUNT : 0);
    return GALAXIES[advances];
}
