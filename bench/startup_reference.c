/* The start-up reference: a plain C program that writes the game's start-up bytes (the
 * welcome, the help and the first prompt) with stdio and reads its standard input to the
 * end, as a game that is quit at once does. The benchmark holds the game's start-up to it. */
#include <stdio.h>

int main(void) {
    static const char* const help[] = {
        "\nCommands are:",
        "\nBuy   tradegood ammount",
        "\nSell  tradegood ammount",
        "\nFuel  ammount    (buy ammount LY of fuel)",
        "\nJump  planetname (limited by fuel)",
        "\nSneak planetname (any distance - no fuel cost)",
        "\nGalhyp           (jumps to next galaxy)",
        "\nInfo  planetname (prints info on system",
        "\nMkt              (shows market prices)",
        "\nLocal            (lists systems within 7 light years)",
        "\nCash number      (alters cash - cheating!)",
        "\nHold number      (change cargo bay)",
        "\nQuit or ^C       (exit)",
        "\nHelp             (display this text)",
        "\nRand             (toggle RNG)",
        "\n\nAbbreviations allowed eg. b fo 5 = Buy Food 5, m= Mkt",
    };
    char line[4096];
    printf("\nWelcome to Quorvantix 1.4.\n");
    for (unsigned i = 0; i < sizeof help / sizeof help[0]; ++i)
        fputs(help[i], stdout);
    printf("\n\nCash :%.1f>", 1000 / 10.0);
    fflush(stdout);
    while (fgets(line, sizeof line, stdin) != NULL) {
    }
    return 0;
}
