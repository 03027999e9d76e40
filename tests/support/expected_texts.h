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
