/*
 * Compares the text of the mkt command with the market, cargo, fuel and hold it is drawn from,
 * first whole for a new game and then row by row for extreme values planted in the game.
 */
#include "trade/market_report.h"

#include <gtest/gtest.h>

#include "support/game_fixture.h"

namespace {

using MarketReport = NewGame;

TEST_F(MarketReport, FirstReportOfANewGame) {
    EXPECT_EQ(run("mkt"),
              "\nFood           3.6   16t   0"
              "\nTextiles       6.0   15t   0"
              "\nRadioactives   20.0   17t   0"
              "\nSlaves         6.0   0t   0"
              "\nLiquor/Wines   23.2   20t   0"
              "\nLuxuries       94.4   14t   0"
              "\nNarcotics      49.6   55t   0"
              "\nComputers      89.6   0t   0"
              "\nMachinery      58.8   10t   0"
              "\nAlloys         33.2   12t   0"
              "\nFirearms       75.6   0t   0"
              "\nFurs           52.4   9t   0"
              "\nMinerals       10.8   58t   0"
              "\nGold           36.8   7kg   0"
              "\nPlatinum       64.4   1kg   0"
              "\nGem-Strones    16.0   0g   0"
              "\nAlien Items    51.2   0t   0"
              "\nFuel :7.0      Holdspace :20t");
    EXPECT_TRUE(last_result);
}

// Words after the command are ignored, even one that names a good.
TEST_F(MarketReport, ArgumentsChangeNothing) {
    const std::string plain = run("mkt");
    EXPECT_EQ(run("mkt 5"), plain);
    EXPECT_EQ(run("m food"), plain);
}

TEST_F(MarketReport, ExtremePricesCargoAndAHugeHold) {
    // Prices are in tenths, so 1020 shows as 102.0 and 4 as 0.4.
    game.dock.current_market.price[0] = 1020;
    game.dock.current_market.price[1] = 4;
    game.ship.cargo[13] = 65535;
    game.ship.fuel = 3;
    // The gold is in kilograms and takes no room, so all 40000 t are free; the report shows them
    // signed, 40000 - 65536 = -25536.
    run("hold 40000");
    const std::string report = run("mkt");
    EXPECT_NE(report.find("\nFood           102.0   16t   0\n"), std::string::npos);
    EXPECT_NE(report.find("\nTextiles       0.4   15t   0\n"), std::string::npos);
    EXPECT_NE(report.find("\nGold           36.8   7kg   65535\n"), std::string::npos);
    EXPECT_EQ(report.substr(report.rfind('\n')), "\nFuel :0.3      Holdspace :-25536t");
}

}  // namespace
