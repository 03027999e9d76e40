// help, quit, rand and cash.
#include "shell/housekeeping.h"

#include <string_view>

#include "io/amounts.h"
#include "io/output.h"

namespace {

// The 16 lines of the help text, each starting with its own line feed.
constexpr std::string_view HELP_TEXT =
    "\nCommands are:"
    "\nBuy   tradegood ammount"
    "\nSell  tradegood ammount"
    "\nFuel  ammount    (buy ammount LY of fuel)"
    "\nJump  planetname (limited by fuel)"
    "\nSneak planetname (any distance - no fuel cost)"
    "\nGalhyp           (jumps to next galaxy)"
    "\nInfo  planetname (prints info on system"
    "\nMkt              (shows market prices)"
    "\nLocal            (lists systems within 7 light years)"
    "\nCash number      (alters cash - cheating!)"
    "\nHold number      (change cargo bay)"
    "\nQuit or ^C       (exit)"
    "\nHelp             (display this text)"
    "\nRand             (toggle RNG)"
    "\n\nAbbreviations allowed eg. b fo 5 = Buy Food 5, m= Mkt";

}  // namespace

bool cmd_help(Output& out) {
    out.write(HELP_TEXT);
    return true;
}

// Only raises the flag: run_game sees it through game_ended once this line is answered, so the
// quitting line is not handed to the keeper.
bool cmd_quit(bool& quit_requested) {
    quit_requested = true;
    return true;
}

bool cmd_rand(Generators& generators) {
    switch_generator(generators);
    return true;
}

bool cmd_cash(std::int32_t& cash, Output& out, const char* rest) {
    // The number is typed in credits and cash is held in tenths, so the set-up's "cash +100.0"
    // adds 1000.
    const std::int32_t amount = clamp_to_int32(read_decimal_amount(rest) * 10.0);
    // The test sees only the amount, so a typed 0 is refused with the same message, and cash stays
    // as it was.
    if (amount == 0) {
        out.write("Number not understood");
        return false;
    }
    // Stops at the top of the range instead of wrapping: 2147483000 plus 1000 gives 2147483647.
    cash = saturating_add(cash, amount);
    return true;
}
