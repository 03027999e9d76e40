// The game's fixed texts as the rules give them, shared by the tests that expect them.
#pragma once

// As an inline constexpr array, the text can be included by several test sources without a
// duplicate definition at link time.
inline constexpr char WELCOME_TEXT[] = "\nWelcome to Quorvantix 1.4.\n";

// The literals join into one string. Each line brings its own newline in front, so the text ends
// without one; spelling and spacing count too.
inline constexpr char HELP_TEXT[] =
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
