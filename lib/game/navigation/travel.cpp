// jump, sneak, galhyp and the arrival they share.
#include "navigation/travel.h"

#include "describe/system_report.h"
#include "galaxy/distance.h"
#include "io/output.h"
#include "market/market_generation.h"

// Moves the ship by rewriting the dock, the tank and the galaxy pointer in place. A jump looks up
// the name, makes its two refusals, pays the fuel and only then arrives, so a refused jump leaves
// the tank, the dock and the generators as they were. A sneak runs the same path with a lent tank.
void arrive_at(Dock& dock, const Galaxy& galaxy, Generators& generators, std::uint16_t i) {
    dock.current_system = i;
    dock.current_market = generate_market(draw_byte(generators), galaxy.systems[i]);
}

bool cmd_jump(const Galaxy& galaxy, std::uint16_t& fuel, Dock& dock, Generators& generators,
              Output& out, const char* rest) {
    const std::uint16_t dest = find_system(galaxy, dock.current_system, rest);
    if (dest == dock.current_system) {
        out.write("\nBad jump");
        return false;
    }
    const std::uint16_t d =
        system_distance(galaxy.systems[dock.current_system], galaxy.systems[dest]);
    if (d > fuel) {
        out.write("\nJump to far");
        return false;
    }
    fuel = static_cast<std::uint16_t>(fuel - d);
    arrive_at(dock, galaxy, generators, dest);
    report_system(out, galaxy.systems[dest], false);
    return true;
}

bool cmd_sneak(const Galaxy& galaxy, Dock& dock, Generators& generators, Output& out,
               const char* rest) {
    // cmd_jump subtracts from this local, which is dropped on return.
    std::uint16_t lent = SNEAK_FUEL;
    return cmd_jump(galaxy, lent, dock, generators, out, rest);
}

bool cmd_galhyp(std::int16_t& galaxy_number, const Galaxy*& galaxy) {
    // Numbers run 1..8: 3 gives 4, and 8 % 8 + 1 wraps to 1.
    galaxy_number = static_cast<std::int16_t>(galaxy_number % GALAXY_COUNT + 1);
    galaxy = &generate_galaxy(static_cast<std::uint16_t>(galaxy_number));
    return true;
}
