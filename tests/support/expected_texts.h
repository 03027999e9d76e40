// Texts of the game written out, shared by the tests that expect them.
#pragma once

inline constexpr char WELCOME_TEXT[] = "\nWelcome to Quorvantix 1.4.\n";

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

// The full report of the start system, system 7 of galaxy 1.
inline constexpr const char LAVE_REPORT[] =
    "\n\nSystem:  LAVE"
    "\nPosition (20,173)"
    "\nEconomy: (5) Rich Agri"
    "\nGovernment: (3) Dictatorship"
    "\nTech Level:  5"
    "\nTurnover: 7000"
    "\nRadius: 4116"
    "\nPopulation: 3 Billion"
    "\nLave is most famous for its vast rain forests and the Lavian tree grub.";

// The full report of DISO, system 147 of galaxy 1, 3.6 light years from the start. Its
// numbers worked from its record: economy 6 and government 6 give tech level 7 (shown 8),
// population 4 * 7 + 6 + 6 + 1 = 41 eighths (5 billion) and turnover (6 ^ 7 + 3) * (6 + 4) *
// 41 * 8 = 13120. The sentence is the independent reference model's (tests/model).
inline constexpr const char DISO_REPORT[] =
    "\n\nSystem:  DISO"
    "\nPosition (11,174)"
    "\nEconomy: (6) Average Agri"
    "\nGovernment: (6) Democracy"
    "\nTech Level:  8"
    "\nTurnover: 13120"
    "\nRadius: 6155"
    "\nPopulation: 5 Billion"
    "\nThis planet is mildly noted for its ancient R corn plantations but beset by frequent "
    "solar activity.";
