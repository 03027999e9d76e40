/*
 * Checks the SVG text that star_chart_svg returns for a galaxy, with and without a marked home
 * system. A test draws a chart as one string, tags() cuts that into one attribute map a tag, and
 * of_class(), dots() and joined() narrow those to the circles and lines it asks about. The
 * expected positions, names, economies and distances come mostly from the atlas of galaxy 1 built
 * from system 7, which the tests share and do not change. Pixel scales are measured from pairs of
 * dots, so these checks do not depend on the margins or the scale the chart picks.
 */
#include "chart/star_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "rows/atlas.h"

namespace {

using Attributes = std::map<std::string, std::string>;

// The atlas is built on the first call and kept for the rest of the run, so the loops below can
// call this freely. Callers use systems[i] as the system with index i.
const Atlas& from_lave() {
    static const Atlas atlas = build_atlas(1, 7);
    return atlas;
}

// Range is in tenths of a light year, so the default 70 is titled as 7.0 light years. It is passed
// on even when mark_home is false, which lets a test show that an unmarked chart draws nothing
// from it.
std::string chart(bool mark_home, std::uint16_t range = 70) {
    ChartOptions options;
    options.mark_home = mark_home;
    options.home = 7;
    options.range = range;
    return star_chart_svg(generate_galaxy(1), 1, options);
}

// The attributes of every `element` tag in the document, in order.
std::vector<Attributes> tags(const std::string& svg, const std::string& element) {
    // Values stay as written in the document, entities not decoded. A tag without attributes, such
    // as a plain <title>, is not found, because the pattern wants white space after the element's
    // name.
    std::vector<Attributes> found;
    const std::regex tag("<" + element + R"(\s([^>]*)>)");
    // The backslash before the last quote keeps the bracket and quote from closing the raw string
    // early; the regex reads it as a plain quote.
    const std::regex attribute(R"(([\w:-]+)="([^"]*)\")");
    for (auto t = std::sregex_iterator(svg.begin(), svg.end(), tag); t != std::sregex_iterator();
         ++t) {
        Attributes a;
        // A named copy is needed: the inner iterator keeps positions in this string, and a
        // temporary would be gone before the loop used them.
        const std::string inside = (*t)[1];
        for (auto m = std::sregex_iterator(inside.begin(), inside.end(), attribute);
             m != std::sregex_iterator(); ++m)
            a[(*m)[1]] = (*m)[2];
        found.push_back(a);
    }
    return found;
}

// Compares the whole class attribute, so an element with two classes would not be picked. The
// count comes first because at() throws for an element with no class.
std::vector<Attributes> of_class(const std::vector<Attributes>& all, const std::string& cls) {
    std::vector<Attributes> picked;
    for (const Attributes& a : all) {
        if (a.count("class") && a.at("class") == cls) picked.push_back(a);
    }
    return picked;
}

// A missing attribute throws out of at() and so fails the test, but text that is not a number
// reads as 0.
double number(const Attributes& a, const std::string& name) {
    return std::strtod(a.at(name).c_str(), nullptr);
}

// The dots of the systems by index.
std::map<int, Attributes> dots(const std::string& svg) {
    // Two dots with the same index leave only the later one here, so the test for one dot a system
    // counts the tags itself instead of using this map.
    std::map<int, Attributes> by_index;
    for (const Attributes& a : of_class(tags(svg, "circle"), "system"))
        by_index[std::atoi(a.at("data-index").c_str())] = a;
    return by_index;
}

// A set hides a line drawn twice, so a caller that cares must also compare the number of lines.
std::set<int> joined(const std::string& svg) {
    std::set<int> to;
    for (const Attributes& a : of_class(tags(svg, "line"), "reach"))
        to.insert(std::atoi(a.at("data-to").c_str()));
    return to;
}

// The search goes on one character after each match began, so overlapping matches count too.
std::size_t occurrences(const std::string& text, const std::string& word) {
    std::size_t n = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

// Hue in degrees of a "#rrggbb" colour.
double hue(const std::string& colour) {
    // The + 1 steps over the "#", at which strtol would stop and return 0.
    const long rgb = std::strtol(colour.c_str() + 1, nullptr, 16);
    const double r = ((rgb >> 16) & 0xFF) / 255.0;
    const double g = ((rgb >> 8) & 0xFF) / 255.0;
    const double b = (rgb & 0xFF) / 255.0;
    const double top = std::max({r, g, b});
    const double range = top - std::min({r, g, b});
    // A grey has no hue and would divide by zero below. The 0 returned lies outside both hue bands
    // the colour test accepts, so a grey fails there.
    if (range == 0) return 0;
    // The hue in sixths of the circle, counted from the strongest channel. For "#0000ff" blue is
    // on top: (0 - 0) / 1 + 4 = 4, which is 240 degrees. For "#ff00ff" red is taken first: (0 - 1)
    // / 1 = -1, which is -60 and is returned as 300.
    double h = top == r   ? std::fmod((g - b) / range, 6)
               : top == g ? (b - r) / range + 2
                          : (r - g) / range + 4;
    h *= 60;
    return h < 0 ? h + 360 : h;
}

// One way of drawing galaxy 1: the arguments for chart(), and a name for it in failure messages.
struct Drawn {
    const char* what;
    bool mark_home;
    std::uint16_t range;
};

constexpr Drawn EVERY_KIND[] = {
    {"plain chart", false, 70},
    {"from LAVE, a full tank", true, 70},
    {"from LAVE, an empty tank", true, 0},
    {"from LAVE, as far as a sneak", true, 666},
};

TEST(StarChart, IsAStandaloneSvgDocument) {
    for (const Drawn& d : EVERY_KIND) {
        const std::string svg = chart(d.mark_home, d.range);
        // With a start position of 0, rfind can match only at the very beginning, so this tests
        // the prefix without searching the rest.
        EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<svg xmlns=\"http://www.w3.org/2000/svg\"",
                            0),
                  0u)
            << d.what;
        // The ending is 7 characters, line feed included; nothing may follow it.
        EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n") << d.what;
        const auto root = tags(svg, "svg");
        ASSERT_EQ(root.size(), 1u) << d.what;
        EXPECT_TRUE(std::regex_match(root[0].at("viewBox"), std::regex(R"(0 0 \d+ \d+)")))
            << d.what;
        EXPECT_GT(number(root[0], "width"), 1024) << d.what;
        EXPECT_GT(number(root[0], "height"), 512) << d.what;
        // Nothing to run and nothing fetched: the namespace is the one address in it.
        for (const char* banned :
             {"<script", "<image", "<a ", "<a>", "href", "@import", "<style", "<foreignObject"})
            EXPECT_EQ(svg.find(banned), std::string::npos) << d.what << ": " << banned;
        EXPECT_EQ(occurrences(svg, "http"), 1u) << d.what;
        // The counts are equal only when every url( refers to an id inside the document.
        EXPECT_EQ(occurrences(svg, "url("), occurrences(svg, "url(#")) << d.what;
        EXPECT_EQ(occurrences(svg, "font-family=\""),
                  occurrences(svg, "font-family=\"sans-serif\""))
            << d.what << ": a font that may not be there";
        EXPECT_FALSE(std::regex_search(svg, std::regex(R"(\d\.\d\d\d)")))
            << d.what << ": a number with more than two decimals";
    }
}

TEST(StarChart, EverySystemHasOneDotWithItsName) {
    for (const Drawn& d : EVERY_KIND) {
        const std::string svg = chart(d.mark_home, d.range);
        std::map<int, int> count;
        for (const Attributes& a : of_class(tags(svg, "circle"), "system"))
            ++count[std::atoi(a.at("data-index").c_str())];
        // Checks that there are 256 different indexes; the loop after it then checks that they are
        // 0 to 255 with one dot each.
        ASSERT_EQ(count.size(), 256u) << d.what;
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(count[i], 1) << d.what << ": system " << i;
        const auto by_index = dots(svg);
        for (const AtlasEntry& e : from_lave().systems) {
            EXPECT_EQ(by_index.at(e.index).at("data-name"), e.system.name);
            EXPECT_NE(svg.find(std::string(">") + e.system.name + "</text>"), std::string::npos)
                << e.system.name << " has no label";
        }
    }
}

// The chart halves y: the straight line between two dots measures the game's distance.
TEST(StarChart, DotsKeepTheGamesDistances) {
    const auto by_index = dots(chart(true));
    const StarSystem& zero = from_lave().systems[0].system;
    const StarSystem& lave = from_lave().systems[7].system;
    // Pixels for one unit of the game's x, measured between the dots of systems 0 and 7. It needs
    // the two to differ in x, and the casts keep the difference signed.
    const double unit = (number(by_index.at(7), "cx") - number(by_index.at(0), "cx")) /
                        (static_cast<int>(lave.x) - static_cast<int>(zero.x));
    ASSERT_GT(unit, 2.5) << "pixels a unit across";
    for (const AtlasEntry& e : from_lave().systems) {
        const Attributes& dot = by_index.at(e.index);
        const double dx = (number(dot, "cx") - number(by_index.at(7), "cx")) / unit;
        const double dy = (number(dot, "cy") - number(by_index.at(7), "cy")) / unit;
        EXPECT_DOUBLE_EQ(dx, static_cast<int>(e.system.x) - static_cast<int>(lave.x)) << e.index;
        EXPECT_DOUBLE_EQ(dy, (static_cast<int>(e.system.y) - static_cast<int>(lave.y)) / 2.0)
            << e.index;
        // The game rounds 4 * sqrt(dx * dx + (dy * dy) / 4) in whole steps of y, dropping a
        // quarter when dy is odd: the line on the chart is that long or a little longer.
        const double across = dx;
        // Doubling undoes the chart's halving and gives back the game's own step in y.
        const int down = static_cast<int>(2 * dy);
        // The division is between integers on purpose. With 4 across and 3 down, 9 / 4 is 2 and
        // the sum 18, so the game's distance is 4 * sqrt(18) = 16.97, rounded to 17, while the
        // line on the chart measures 4 * sqrt(18.25) = 17.09.
        const double sum = across * across + (down * down) / 4;
        EXPECT_EQ(std::lround(4 * std::sqrt(sum)), e.distance) << e.index;
        EXPECT_GE(4 * std::hypot(dx, dy), e.distance - 0.5) << e.index;
        // The last term is what the dropped quarter can add. It is largest for a system one step
        // of y away and none across: the sum is 0 and the game's distance 0, yet the line measures
        // 4 * 0.5 = 2.
        EXPECT_LE(4 * std::hypot(dx, dy),
                  e.distance + 0.5 + 4 * (std::sqrt(sum + 0.25) - std::sqrt(sum)))
            << e.index;
    }
}

// Systems from the game's local chart from LAVE, as it prints them.
TEST(StarChart, TooltipsTellEconomyAndTechLevel) {
    // A dot's radius is 2 pixels at tech level 1 and 0.3 more a level, 6.2 at level 15;
    // a whole pixel is written without its ".0".
    const struct {
        int index;
        const char* tooltip;
        const char* radius;
    } cases[] = {
        {7, "<title>LAVE: Rich Agri, tech level 5, 0.0 light years</title>", "3.2"},
        {39, "<title>REORTE: Poor Agri, tech level 6, 4.4 light years</title>", "3.5"},
        {46, "<title>RIEDQUAT: Poor Agri, tech level 4, 7.0 light years</title>", "2.9"},
        {55, "<title>LEESTI: Poor Ind, tech level 11, 3.8 light years</title>", "5"},
        {129, "<title>ZAONCE: Average Ind, tech level 12, 5.7 light years</title>", "5.3"},
        {147, "<title>DISO: Average Agri, tech level 8, 3.6 light years</title>", "4.1"},
        {255, "<title>ORERVE: Mainly Ind, tech level 6, 6.8 light years</title>", "3.5"},
    };
    const std::string svg = chart(true);
    const auto by_index = dots(svg);
    for (const auto& c : cases) {
        // The tooltip must follow its own circle's opening tag directly, and [^>]* keeps the match
        // inside that one tag. The quote after the index stops 7 from matching a longer number.
        const std::regex dot("<circle[^>]*data-index=\"" + std::to_string(c.index) + "\"[^>]*>" +
                             c.tooltip);
        EXPECT_TRUE(std::regex_search(svg, dot)) << c.tooltip;
        // Compared as text, so that the way the number is written counts too: tech level 11 gives
        // 2 + 10 * 0.3, which must read "5" and not "5.0".
        EXPECT_EQ(by_index.at(c.index).at("r"), c.radius) << c.tooltip;
    }
}

TEST(StarChart, ColourTellsEconomyAndSizeTellsTechLevel) {
    const auto by_index = dots(chart(false));
    std::map<int, std::string> colour_of_economy;
    std::map<int, double> radius_of_tech;
    for (const AtlasEntry& e : from_lave().systems) {
        const Attributes& dot = by_index.at(e.index);
        // emplace keeps an entry that is already there and returns it, so the first system of an
        // economy sets the colour and each later one is compared with it. The radii by tech level
        // work the same way.
        const auto [c, new_economy] = colour_of_economy.emplace(e.system.economy, dot.at("fill"));
        EXPECT_EQ(c->second, dot.at("fill")) << "economy " << e.system.economy;
        const auto [r, new_tech] = radius_of_tech.emplace(e.system.tech_level, number(dot, "r"));
        EXPECT_EQ(r->second, number(dot, "r")) << "tech level " << e.system.tech_level;
    }
    ASSERT_EQ(colour_of_economy.size(), 8u);
    std::set<std::string> colours;
    for (const auto& [economy, colour] : colour_of_economy) {
        colours.insert(colour);
        const double h = hue(colour);
        // Economies 0 to 3 must have hues from 180 to 300 degrees, and 4 to 7 from 40 up to but
        // not including 180, so the two groups cannot be confused.
        if (economy < 4) {
            EXPECT_TRUE(h >= 180 && h <= 300) << economy_name(economy) << " is no blue or violet";
        } else {
            EXPECT_TRUE(h >= 40 && h < 180) << economy_name(economy) << " is no green or yellow";
        }
    }
    EXPECT_EQ(colours.size(), 8u) << "two economies share a colour";
    // Also guards the loop below, since std::next on an empty map is undefined. The map is sorted
    // by tech level, so comparing neighbours is enough to show that the radius grows throughout.
    ASSERT_GT(radius_of_tech.size(), 10u);
    for (auto r = std::next(radius_of_tech.begin()); r != radius_of_tech.end(); ++r)
        EXPECT_GT(r->second, std::prev(r)->second) << "tech level " << r->first + 1;

    // The legend's keys: the eight economies' colours in order, then dots of tech levels 1,
    // 5, 10 and 15 as large as the chart draws them (2 pixels and 0.3 a level above 1).
    const auto keys = of_class(tags(chart(false), "circle"), "key");
    // Eight economies and four sizes. It has to stop the test on failure, because the loops below
    // index up to keys[11].
    ASSERT_EQ(keys.size(), 12u);
    for (int economy = 0; economy < 8; ++economy)
        EXPECT_EQ(keys[economy].at("fill"), colour_of_economy.at(economy)) << economy;
    const double sizes[] = {2.0, 3.2, 4.7, 6.2};
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(number(keys[8 + k], "r"), sizes[k]) << "key " << k;
}

// The legend's bar is five light years long: 50 tenths, 12.5 units across.
TEST(StarChart, ScaleBarIsFiveLightYears) {
    const std::string svg = chart(false);
    const auto by_index = dots(svg);
    const double unit = (number(by_index.at(129), "cx") - number(by_index.at(7), "cx")) /
                        (static_cast<int>(from_lave().systems[129].system.x) -
                         static_cast<int>(from_lave().systems[7].system.x));
    std::vector<double> bars;  // the level lines drawn with a stroke of their own
    for (const Attributes& l : tags(svg, "line")) {
        // An unmarked chart has no lines to systems in reach, so a level line with its own stroke
        // can only be the bar; the size check below holds this to one.
        if (l.count("stroke") && l.at("y1") == l.at("y2"))
            bars.push_back(number(l, "x2") - number(l, "x1"));
    }
    ASSERT_EQ(bars.size(), 1u);
    // A distance in tenths is four times the length in units, hence 50 / 4 = 12.5. The tolerance
    // allows for coordinates written with at most two decimals.
    EXPECT_NEAR(bars[0], 12.5 * unit, 0.05);
}

// Joined to LAVE are exactly the other systems the local command lists with that much fuel:
// REORTE 4.4, RIEDQUAT 7.0, LEESTI 3.8, ZAONCE 5.7, DISO 3.6 and ORERVE 6.8 light years.
TEST(StarChart, JoinsHomeToEverySystemInReach) {
    const struct {
        // The ranges lie on both sides of a distance: 44 still joins REORTE at 4.4 light years and
        // 43 does not, so a system exactly at the range is in reach.
        std::uint16_t range;
        std::set<int> to;
    } cases[] = {
        {70, {39, 46, 55, 129, 147, 255}},
        {69, {39, 55, 129, 147, 255}},
        {44, {39, 55, 147}},
        {43, {55, 147}},
        {36, {147}},
        {35, {}},
        {0, {}},
    };
    for (const auto& c : cases) {
        const std::string svg = chart(true, c.range);
        EXPECT_EQ(joined(svg), c.to) << "range " << c.range;
        EXPECT_EQ(of_class(tags(svg, "line"), "reach").size(), c.to.size()) << "one line each";
        // The names of home and of the systems in reach are bold, outline and all, and
        // white over their outlines.
        std::size_t bold = 0, white = 0;
        for (const Attributes& t : tags(svg, "text")) {
            bold += t.count("font-weight") && t.at("font-weight") == "bold";
            white += t.count("fill") && t.at("fill") == "#ffffff";
        }
        // One more for home itself. At range 70 that makes 7 names: 7 white texts, and 2 * 7 + 5 =
        // 19 bold ones, as each name is drawn once as an outline and once over it.
        const std::size_t names = c.to.size() + 1;
        EXPECT_EQ(white, names) << "range " << c.range;
        EXPECT_EQ(bold, 2 * names + 5) << "range " << c.range << ": and the title, 4 headings";
    }
    // Matches a bold text made of capital letters alone, as the systems' names are, so the title
    // and headings, which stay bold, must not be written that way.
    const std::regex bold_name(R"(font-weight="bold"[^>]*>[A-Z]+</text>)");
    EXPECT_FALSE(std::regex_search(chart(false), bold_name)) << "no name bold without a home";
}

// A name beside its dot: one starting there lies to its right, one ending there to its
// left, one centred on it straight above or below.
TEST(StarChart, NamesLieBesideTheirDots) {
    for (const Drawn& d : EVERY_KIND) {
        const std::string svg = chart(d.mark_home, d.range);
        std::map<std::string, double> cx;
        for (const auto& [index, dot] : dots(svg))
            cx[dot.at("data-name")] = number(dot, "cx");
        const std::regex name(R"(<text ([^>]*)>([A-Z]+)</text>)");
        const std::regex attribute(R"(([\w:-]+)="([^"]*)\")");
        std::size_t seen = 0;
        for (auto t = std::sregex_iterator(svg.begin(), svg.end(), name);
             t != std::sregex_iterator(); ++t) {
            const std::string inside = (*t)[1];
            const std::string text = (*t)[2];
            // Other texts in capitals that name no system are passed over. This also makes
            // cx[text] below a plain lookup that adds no entry.
            if (!cx.count(text)) continue;
            Attributes a;
            for (auto m = std::sregex_iterator(inside.begin(), inside.end(), attribute);
                 m != std::sregex_iterator(); ++m)
                a[(*m)[1]] = (*m)[2];
            const double x = number(a, "x");
            // SVG takes "start" when text-anchor is not given.
            const std::string anchor = a.count("text-anchor") ? a.at("text-anchor") : "start";
            if (anchor == "start") {
                EXPECT_GT(x, cx[text]) << d.what << ": " << text;
            } else if (anchor == "end") {
                EXPECT_LT(x, cx[text]) << d.what << ": " << text;
            } else {
                EXPECT_EQ(anchor, "middle") << d.what << ": " << text;
                EXPECT_DOUBLE_EQ(x, cx[text]) << d.what << ": " << text;
            }
            ++seen;
        }
        // Catches a label the pattern did not find, which the checks inside the loop would miss.
        EXPECT_EQ(seen, 2 * cx.size()) << d.what << ": each name and its outline";
    }
}

TEST(StarChart, LinesAndCircleCentreOnHome) {
    for (std::uint16_t range : {0, 36, 70, 666}) {
        const std::string svg = chart(true, range);
        const auto by_index = dots(svg);
        const Attributes& lave = by_index.at(7);
        for (const Attributes& l : of_class(tags(svg, "line"), "reach")) {
            const Attributes& there = by_index.at(std::atoi(l.at("data-to").c_str()));
            // The ends are compared as text, so a line must use the very coordinates written for
            // the dots.
            EXPECT_EQ(l.at("x1"), lave.at("cx"));
            EXPECT_EQ(l.at("y1"), lave.at("cy"));
            EXPECT_EQ(l.at("x2"), there.at("cx"));
            EXPECT_EQ(l.at("y2"), there.at("cy"));
        }
        // The unit from two dots a known number of units apart across: LAVE and ZAONCE.
        const StarSystem& zaonce = from_lave().systems[129].system;
        const StarSystem& home = from_lave().systems[7].system;
        const double unit = (number(by_index.at(129), "cx") - number(lave, "cx")) /
                            (static_cast<int>(zaonce.x) - static_cast<int>(home.x));
        const auto circle = of_class(tags(svg, "circle"), "range");
        // The circle is wanted even at range 0, where its radius is 0.
        ASSERT_EQ(circle.size(), 1u) << "range " << range;
        EXPECT_EQ(circle[0].at("cx"), lave.at("cx"));
        EXPECT_EQ(circle[0].at("cy"), lave.at("cy"));
        // Tenths of a light year over 4 give units, so range 70 is a radius of 17.5 units.
        EXPECT_NEAR(number(circle[0], "r"), range / 4.0 * unit, 0.05) << "range " << range;
        const auto ring = of_class(tags(svg, "circle"), "home");
        ASSERT_EQ(ring.size(), 1u);
        EXPECT_EQ(ring[0].at("cx"), lave.at("cx"));
        EXPECT_EQ(ring[0].at("cy"), lave.at("cy"));
        EXPECT_GT(number(ring[0], "r"), number(lave, "r"));
    }
}

TEST(StarChart, UnmarkedChartHasNoHomeRangeOrLines) {
    for (std::uint16_t range : {0, 70, 666}) {
        const std::string svg = chart(false, range);
        EXPECT_TRUE(joined(svg).empty());
        EXPECT_TRUE(of_class(tags(svg, "line"), "reach").empty());
        EXPECT_TRUE(of_class(tags(svg, "circle"), "range").empty());
        EXPECT_TRUE(of_class(tags(svg, "circle"), "home").empty());
    }
}

TEST(StarChart, TitleNamesGalaxyHomeAndRange) {
    const std::string plain = chart(false);
    EXPECT_NE(plain.find("Galaxy 1"), std::string::npos);
    // The comma matters: LAVE's label and tooltip are on every chart, but there the name is
    // followed by "<" or ":".
    EXPECT_EQ(plain.find("LAVE,"), std::string::npos);
    const std::string marked = chart(true, 70);
    EXPECT_NE(marked.find("<title>Galaxy 1 from LAVE, range 7.0 light years"), std::string::npos);
    // The systems in reach counted as JoinsHomeToEverySystemInReach lists them.
    EXPECT_NE(marked.find("<title>Galaxy 1 from LAVE, range 7.0 light years: 6 systems in "
                          "reach</title>"),
              std::string::npos);
    EXPECT_NE(chart(true, 36).find("<title>Galaxy 1 from LAVE, range 3.6 light years: 1 system "
                                   "in reach</title>"),
              std::string::npos);
    // Zero takes the plural, while exactly one system, as at range 36, is written in the singular.
    EXPECT_NE(chart(true, 35).find(": 0 systems in reach</title>"), std::string::npos);

    EXPECT_NE(star_chart_svg(generate_galaxy(2), 2, ChartOptions{}).find("Galaxy 2"),
              std::string::npos);
}

TEST(StarChart, EscapesTextForXml) {
    Galaxy odd = generate_galaxy(1);
    // The name has 8 characters and must fit SYSTEM_NAME_LEN with its terminating zero, or
    // snprintf would cut it and the searches below would fail. Home is left at its default, which
    // must be system 7 for this name to reach the title.
    std::snprintf(odd.systems[7].name, SYSTEM_NAME_LEN, "%s", "A<B&C\"D'");
    ChartOptions options;
    options.mark_home = true;
    const std::string svg = star_chart_svg(odd, 1, options);
    EXPECT_EQ(svg.find("A<B"), std::string::npos);
    EXPECT_EQ(svg.find("&C"), std::string::npos);
    // The same escaped name is looked for in the three places it is written: the label, the dot's
    // data-name attribute and the title.
    EXPECT_NE(svg.find(">A&lt;B&amp;C&quot;D&apos;</text>"), std::string::npos);
    EXPECT_NE(svg.find("data-name=\"A&lt;B&amp;C&quot;D&apos;\""), std::string::npos);
    EXPECT_NE(svg.find("from A&lt;B&amp;C&quot;D&apos;, range"), std::string::npos);
}

}  // namespace
