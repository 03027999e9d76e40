// Drawing the star chart: every system at (x, y / 2), so that straight lines on the chart
// measure the game's distances, where a vertical step counts half a horizontal one.
#include "chart/star_chart.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "describe/system_report.h"
#include "galaxy/distance.h"
#include "io/format.h"
#include "rows/atlas.h"

namespace {

// What the chart reads of a system: its record and its distance from the home system.
struct Entry {
    std::uint16_t index;
    const StarSystem& system;
    std::uint16_t distance;  // tenths of a light year from the home system
};

struct Chart {
    std::uint16_t galaxy;
    std::uint16_t home;
    std::vector<Entry> systems;  // in table order
};

constexpr int SCALE = 4;  // pixels a chart unit: the galaxy's 256 x 128 units at 1024 x 512
constexpr int MARGIN = 24;
constexpr int TITLE_HEIGHT = 44;
constexpr int PLOT_LEFT = MARGIN;
constexpr int PLOT_TOP = TITLE_HEIGHT;
constexpr int PLOT_WIDTH = 256 * SCALE;
constexpr int PLOT_HEIGHT = 128 * SCALE;
constexpr int PAD = 8;  // between the frame and the outermost dots
constexpr int LEGEND_LEFT = PLOT_LEFT + PLOT_WIDTH + 2 * PAD + MARGIN;
constexpr int LEGEND_WIDTH = 200;
constexpr int WIDTH = LEGEND_LEFT + LEGEND_WIDTH;
constexpr int HEIGHT = PLOT_TOP + PLOT_HEIGHT + 2 * PAD + MARGIN;
constexpr int NAME_SIZE = 10;   // pixels: the names of the systems
constexpr int NAME_LETTER = 7;  // pixels a capital takes, about, at NAME_SIZE

constexpr const char* BACKGROUND = "#0b1020";
constexpr const char* FRAME = "#28324a";
constexpr const char* TEXT = "#d4dbe8";
constexpr const char* DIM_TEXT = "#8d97ab";
constexpr const char* REACH = "#ffb347";
constexpr const char* HOME = "#ffffff";

// Rich Ind to Mainly Ind in blues and violets, Mainly Agri to Poor Agri in greens and yellows.
constexpr std::array<const char*, ECONOMY_COUNT> ECONOMY_COLOURS = {
    "#4fc3f7", "#5c7cff", "#9a7bff", "#d083ff", "#3fd6a0", "#7fdc4a", "#c9e04c", "#ffd75e",
};

// The chart is text appended to one string: a chart is some 60,000 characters in a thousand
// pieces, and building each piece as a string of its own cost more than the rest.

// `text` with the five characters XML gives a meaning escaped.
void append_escaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
}

void append_attr(std::string& out, const char* name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    append_escaped(out, value);
    out += '"';
}

// Dots and lines are placed in tenths of a pixel, written with at most one decimal.
void append_attr(std::string& out, const char* name, int tenths) {
    char text[TENTHS_TEXT_MOST];
    char* end = format_tenths(text, tenths);
    if (end[-1] == '0') end -= 2;  // a whole pixel: no ".0"
    out += ' ';
    out += name;
    out += "=\"";
    out.append(text, end);
    out += '"';
}

void append_number(std::string& out, std::uint32_t value) {
    char text[INT_TEXT_MOST];
    out.append(text, format_uint(text, value));
}

std::string escaped(std::string_view text) {
    std::string out;
    append_escaped(out, text);
    return out;
}

std::string attr(const char* name, std::string_view value) {
    std::string out;
    append_attr(out, name, value);
    return out;
}

std::string attr(const char* name, const char* value) {
    return attr(name, std::string_view(value));
}

std::string attr(const char* name, int tenths) {
    std::string out;
    append_attr(out, name, tenths);
    return out;
}

int dot_x(const StarSystem& s) {
    return (PLOT_LEFT + PAD) * 10 + s.x * SCALE * 10;
}

int dot_y(const StarSystem& s) {
    return (PLOT_TOP + PAD) * 10 + s.y * SCALE * 5;  // half a unit a step of y
}

// Tenths of a pixel: from 2 at tech level 1 to 6.2 at tech level 15.
int dot_radius(std::uint16_t tech_level) {
    return 20 + 3 * tech_level;
}

const char* economy_colour(std::uint16_t economy) {
    return ECONOMY_COLOURS[economy % ECONOMY_COLOURS.size()];
}

std::string text_element(int x, int y, int size, const char* fill, const std::string& text,
                         const std::string& extra = "") {
    return "<text" + attr("x", x) + attr("y", y) + attr("font-size", size * 10) +
           attr("fill", fill) + extra + ">" + escaped(text) + "</text>\n";
}

std::string circle(int cx, int cy, int r, const std::string& extra) {
    return "<circle" + attr("cx", cx) + attr("cy", cy) + attr("r", r) + extra + "/>\n";
}

std::string line(int x1, int y1, int x2, int y2, const std::string& extra) {
    return "<line" + attr("x1", x1) + attr("y1", y1) + attr("x2", x2) + attr("y2", y2) + extra +
           "/>\n";
}

std::string name_of(const Entry& e) {
    return std::string(e.system.name);
}

std::string title_text(const Chart& atlas, const ChartOptions& options, std::size_t reached) {
    std::string title = "Galaxy " + std::to_string(atlas.galaxy);
    if (!options.mark_home) return title + ": " + std::to_string(atlas.systems.size()) + " systems";
    title += " from " + name_of(atlas.systems[atlas.home]) + ", range " +
             tenths_text(options.range) + " light years: " + std::to_string(reached) +
             (reached == 1 ? " system" : " systems") + " in reach";
    return title;
}

// A box on the chart in tenths of a pixel.
struct Box {
    int left, top, right, bottom;
};

long overlap(const Box& a, const Box& b) {
    const long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

struct Label {
    int x = 0;       // where the text is anchored
    int y = 0;       // its baseline
    int anchor = 0;  // -1 ends at x, 0 starts there, 1 centres on it
};

constexpr int CAPITAL_HEIGHT = 75;  // tenths of a pixel at NAME_SIZE
constexpr int GAP = 20;

// The home ring sits this far out from the home dot, in tenths of a pixel.
constexpr int RING_GAP = 45;

int clearance(const Entry& e, int home) {
    return dot_radius(e.system.tech_level) + (e.index == home ? RING_GAP + 10 : 0);
}

Box dot_box(const Entry& e, int home) {
    const int r = clearance(e, home);
    return {dot_x(e.system) - r, dot_y(e.system) - r, dot_x(e.system) + r, dot_y(e.system) + r};
}

Box label_box(const Label& l, int width) {
    const int left = l.anchor < 0 ? l.x - width : l.anchor > 0 ? l.x - width / 2 : l.x;
    return {left, l.y - CAPITAL_HEIGHT, left + width, l.y + 5};
}

// Boxes by the cells of a coarse grid over the chart: a label's cost then looks only at the
// boxes near it instead of at every name and dot, which made the chart take 2.7 ms instead of
// a fraction of one (see docs/performance.md). The sums are the same: boxes in no cell the
// label touches cannot overlap it.
class BoxGrid {
  public:
    BoxGrid() : cells_(COLUMNS * ROWS) {}
    void add(const Box& box, int id) {
        boxes_.push_back(box);
        seen_.push_back(0);
        for_cells(box, [&](std::vector<int>& cell) { cell.push_back(id); });
    }
    // The sum of `weight` times the overlap of `box` with every box added, but `skip`.
    long cost(const Box& box, long weight, int skip) {
        ++stamp_;
        long sum = 0;
        for_cells(box, [&](const std::vector<int>& cell) {
            for (int id : cell) {
                if (seen_[id] == stamp_) continue;
                seen_[id] = stamp_;
                if (id != skip) sum += weight * overlap(box, boxes_[id]);
            }
        });
        return sum;
    }

  private:
    static constexpr int CELL = 400;  // tenths of a pixel
    static constexpr int COLUMNS = WIDTH * 10 / CELL + 1;
    static constexpr int ROWS = HEIGHT * 10 / CELL + 1;

    static int clamped(int v, int most) { return v < 0 ? 0 : v > most ? most : v; }
    template <typename F>
    void for_cells(const Box& box, F&& visit) {
        const int left = clamped(box.left / CELL, COLUMNS - 1);
        const int right = clamped(box.right / CELL, COLUMNS - 1);
        const int top = clamped(box.top / CELL, ROWS - 1);
        const int bottom = clamped(box.bottom / CELL, ROWS - 1);
        for (int row = top; row <= bottom; ++row) {
            for (int column = left; column <= right; ++column)
                visit(cells_[static_cast<std::size_t>(row * COLUMNS + column)]);
        }
    }

    std::vector<std::vector<int>> cells_;
    std::vector<Box> boxes_;
    std::vector<int> seen_;
    int stamp_ = 0;
};

// Each name goes where it covers the fewest names already placed and dots, beside its dot
// where it can: a crowded chart stays readable. The home system, -1 for none, keeps its
// ring clear.
std::vector<Label> place_names(const Chart& atlas, int home) {
    const Box frame = {(PLOT_LEFT + 2) * 10, (PLOT_TOP + 2) * 10,
                       (PLOT_LEFT + PLOT_WIDTH + 2 * PAD - 2) * 10,
                       (PLOT_TOP + PLOT_HEIGHT + 2 * PAD - 2) * 10};
    BoxGrid dots;
    for (const Entry& e : atlas.systems)
        dots.add(dot_box(e, home), e.index);
    BoxGrid placed;
    std::vector<Label> labels;
    for (const Entry& e : atlas.systems) {
        const StarSystem& s = e.system;
        const int width = static_cast<int>(std::string(s.name).size()) * NAME_LETTER * 10;
        const int r = clearance(e, home);
        const int x = dot_x(s);
        const int y = dot_y(s);
        const int middle = y + CAPITAL_HEIGHT / 2;  // a baseline that centres the capitals
        const int above = y - r - GAP / 2;
        const int below = y + r + GAP / 2 + CAPITAL_HEIGHT;
        const Label choices[] = {
            {x + r + GAP, middle, 0},
            {x - r - GAP, middle, -1},
            {x + r / 2, above, 0},
            {x + r / 2, below, 0},
            {x - r / 2, above, -1},
            {x - r / 2, below, -1},
            {x, above, 1},
            {x, below, 1},
        };
        long best_cost = -1;
        Label best;
        for (std::size_t c = 0; c < std::size(choices); ++c) {
            const Box box = label_box(choices[c], width);
            const long area = static_cast<long>(box.right - box.left) * (box.bottom - box.top);
            long cost = static_cast<long>(c) * 40;  // beside the dot, on its right, by choice
            cost += 4 * (area - overlap(box, frame));
            cost += placed.cost(box, 1, -1);
            cost += dots.cost(box, 2, e.index);
            if (best_cost < 0 || cost < best_cost) {
                best_cost = cost;
                best = choices[c];
            }
        }
        placed.add(label_box(best, width), static_cast<int>(labels.size()));
        labels.push_back(best);
    }
    return labels;
}

// The name, or with `outline` its dark outline, in the colours its group gives.
void append_name(std::string& svg, const Entry& e, const Label& l, bool in_reach, bool outline) {
    svg += "<text";
    append_attr(svg, "x", l.x);
    append_attr(svg, "y", l.y);
    if (l.anchor != 0) append_attr(svg, "text-anchor", l.anchor < 0 ? "end" : "middle");
    if (in_reach) append_attr(svg, "font-weight", "bold");
    if (!outline && in_reach) append_attr(svg, "fill", HOME);
    svg += '>';
    append_escaped(svg, e.system.name);
    svg += "</text>\n";
}

// The legend's layout, in tenths of a pixel: a row under the one before, a heading a little
// further above its first row, each key's mark centred a little above its words' baseline.
constexpr int LEGEND_ROW = 200;
constexpr int LEGEND_HEADING_ROW = 220;
constexpr int LEGEND_GAP = 200;   // between two groups, beside their rows
constexpr int KEY_CENTRE = 60;    // from the legend's left edge
constexpr int KEY_RAISE = 40;     // above the baseline
constexpr int KEY_LINE = 120;     // a key that is a line: its length
constexpr int KEY_WORDS = 180;    // from the legend's left edge
constexpr int HEADING_SIZE = 13;  // pixels
constexpr int KEY_SIZE = 11;      // pixels
constexpr int NOTE_SIZE = 10;     // pixels
constexpr int NOTE_ROW = 150;
constexpr int SCALE_LENGTH = 50;  // tenths of a light year, a whole number of them
constexpr int SCALE_TICK = 50;    // how far the bar's ends reach above and below it
constexpr int SCALE_ABOVE = 360;  // between the scale's heading and the row above it
constexpr std::uint16_t TECH_KEYS[] = {1, 5, 10, 15};  // shown tech levels, lowest to highest

// The legend's rows, top down from `y`: a heading and its keys, each a mark and words.
class LegendRows {
  public:
    explicit LegendRows(int y) : y_(y) {}
    std::string svg;

    void heading(const std::string& words) {
        svg += text_element(LEFT, y_, HEADING_SIZE, TEXT, words, attr("font-weight", "bold"));
        y_ += LEGEND_HEADING_ROW;
    }
    // A row whose mark `mark` draws, given the centre of the mark's row.
    template <typename Mark>
    void key(const std::string& words, Mark&& mark) {
        svg += mark(y_ - KEY_RAISE);
        svg += text_element(LEFT + KEY_WORDS, y_, KEY_SIZE, TEXT, words);
        y_ += LEGEND_ROW;
    }
    void gap(int tenths = LEGEND_GAP) { y_ += tenths; }
    void note(const std::string& words) {
        svg += text_element(LEFT, y_, NOTE_SIZE, DIM_TEXT, words);
        y_ += NOTE_ROW;
    }
    int y() const { return y_; }

    static constexpr int LEFT = LEGEND_LEFT * 10;

  private:
    int y_;
};

std::string legend(const Chart& atlas, const ChartOptions& options, std::size_t reached) {
    constexpr int left = LegendRows::LEFT;
    LegendRows rows((PLOT_TOP + 14) * 10);
    rows.heading("Economy");
    for (std::uint16_t e = 0; e < ECONOMY_COLOURS.size(); ++e) {
        rows.key(economy_name(e), [&](int y) {
            return circle(left + KEY_CENTRE, y, 50,
                          attr("class", "key") + attr("fill", economy_colour(e)));
        });
    }
    rows.gap();
    rows.heading("Tech level");
    for (const std::uint16_t shown : TECH_KEYS) {
        rows.key(std::to_string(shown), [&](int y) {
            return circle(left + KEY_CENTRE, y, dot_radius(shown - 1),
                          attr("class", "key") + attr("fill", TEXT));
        });
    }
    if (options.mark_home) {
        rows.gap();
        rows.heading("Reach");
        rows.key("Home: " + name_of(atlas.systems[atlas.home]), [&](int y) {
            return circle(left + KEY_CENTRE, y, 70,
                          attr("fill", "none") + attr("stroke", HOME) + attr("stroke-width", 15));
        });
        rows.key("Range: " + tenths_text(options.range) + " light years", [&](int y) {
            return line(
                left, y, left + KEY_LINE, y,
                attr("stroke", REACH) + attr("stroke-width", 15) + attr("stroke-dasharray", "6 4"));
        });
        rows.key("In reach: " + std::to_string(reached), [&](int y) {
            return line(left, y, left + KEY_LINE, y,
                        attr("stroke", REACH) + attr("stroke-width", 12));
        });
        rows.gap(-LEGEND_ROW);  // the scale keeps its distance from the last key's words
    }
    // A bar of five light years: the chart keeps distances true in every direction.
    rows.gap(SCALE_ABOVE);
    std::string svg = "<g class=\"legend\" font-family=\"sans-serif\">\n" + rows.svg;
    int y = rows.y();
    svg += text_element(left, y, HEADING_SIZE, TEXT, "Scale", attr("font-weight", "bold"));
    y += LEGEND_HEADING_ROW;
    const int bar = SCALE_LENGTH * SCALE * 10 / 4;  // four tenths of a light year a chart unit
    svg += line(left, y - KEY_RAISE, left + bar, y - KEY_RAISE,
                attr("stroke", TEXT) + attr("stroke-width", 12));
    svg += line(left, y - KEY_RAISE - SCALE_TICK, left, y - KEY_RAISE + SCALE_TICK,
                attr("stroke", TEXT) + attr("stroke-width", 12));
    svg += line(left + bar, y - KEY_RAISE - SCALE_TICK, left + bar, y - KEY_RAISE + SCALE_TICK,
                attr("stroke", TEXT) + attr("stroke-width", 12));
    svg += text_element(left + bar + KEY_CENTRE, y, KEY_SIZE, TEXT,
                        std::to_string(SCALE_LENGTH / 10) + " light years");
    LegendRows notes(y + LEGEND_ROW);
    notes.note("Up and down drawn at half scale,");
    notes.note("as the game counts them.");
    return svg + notes.svg + "</g>\n";
}

// The document's head: its size, title, background and the plot's frame.
std::string chart_head(const std::string& title) {
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"" + attr("width", WIDTH * 10) +
           attr("height", HEIGHT * 10) +
           attr("viewBox", "0 0 " + std::to_string(WIDTH) + " " + std::to_string(HEIGHT)) + ">\n";
    svg += "<title>" + escaped(title) + "</title>\n";
    const std::string plot_box = attr("x", PLOT_LEFT * 10) + attr("y", PLOT_TOP * 10) +
                                 attr("width", (PLOT_WIDTH + 2 * PAD) * 10) +
                                 attr("height", (PLOT_HEIGHT + 2 * PAD) * 10);
    svg += "<defs><clipPath id=\"plot\"><rect" + plot_box + "/></clipPath></defs>\n";
    svg += "<rect" + attr("width", WIDTH * 10) + attr("height", HEIGHT * 10) +
           attr("fill", BACKGROUND) + "/>\n";
    svg += "<rect" + plot_box + attr("fill", "none") + attr("stroke", FRAME) + "/>\n";
    svg += text_element(MARGIN * 10, 290, 18, TEXT, title,
                        attr("font-family", "sans-serif") + attr("font-weight", "bold"));
    return svg;
}

// The circle of the range round the home system, and a line to each system in reach.
std::string reach_marks(const Chart& atlas, const ChartOptions& options,
                        const std::vector<std::uint16_t>& reach) {
    const StarSystem& home = atlas.systems[atlas.home].system;
    // range / 4 chart units: four tenths of a light year a unit
    const int radius = (options.range * SCALE * 10 + 2) / 4;
    std::string svg = "<g clip-path=\"url(#plot)\">\n";
    svg += circle(dot_x(home), dot_y(home), radius,
                  attr("class", "range") + attr("fill", REACH) + attr("fill-opacity", "0.06") +
                      attr("stroke", REACH) + attr("stroke-width", 15) +
                      attr("stroke-dasharray", "6 4"));
    svg += "</g>\n";
    svg += "<g" + attr("stroke", REACH) + attr("stroke-width", 12) + ">\n";
    for (std::uint16_t i : reach) {
        const StarSystem& there = atlas.systems[i].system;
        svg += line(dot_x(home), dot_y(home), dot_x(there), dot_y(there),
                    attr("class", "reach") + attr("data-to", std::to_string(i)));
    }
    return svg + "</g>\n";
}

// A dot for each system, coloured by its economy and sized by its tech level, with its title.
void append_dots(std::string& svg, const Chart& atlas, const ChartOptions& options) {
    svg += "<g class=\"systems\">\n";
    for (const Entry& e : atlas.systems) {
        svg += "<circle class=\"system\" data-index=\"";
        append_number(svg, e.index);
        svg += "\" id=\"s";
        append_number(svg, e.index);
        svg += '"';
        append_attr(svg, "data-name", e.system.name);
        append_attr(svg, "cx", dot_x(e.system));
        append_attr(svg, "cy", dot_y(e.system));
        append_attr(svg, "r", dot_radius(e.system.tech_level));
        append_attr(svg, "fill", economy_colour(e.system.economy));
        svg += "><title>";
        append_escaped(svg, e.system.name);
        svg += ": ";
        svg += economy_names[e.system.economy];
        svg += ", tech level ";
        append_number(svg, static_cast<std::uint32_t>(shown_tech_level(e.system)));
        if (options.mark_home) {
            svg += ", ";
            svg += tenths_text(e.distance);
            svg += " light years";
        }
        svg += "</title></circle>\n";
    }
    svg += "</g>\n";
}

// The names, each over a dark outline that keeps it readable where a line of reach runs by.
void append_names(std::string& svg, const Chart& atlas, const std::vector<bool>& in_reach,
                  int home) {
    svg += "<g class=\"names\" font-family=\"sans-serif\"" + attr("font-size", NAME_SIZE * 10) +
           attr("fill", TEXT) + ">\n";
    const std::vector<Label> labels = place_names(atlas, home);
    svg += "<g" + attr("stroke", BACKGROUND) + attr("stroke-width", 30) +
           attr("stroke-linejoin", "round") + attr("fill", BACKGROUND) + ">\n";
    for (const Entry& e : atlas.systems)
        append_name(svg, e, labels[e.index], in_reach[e.index] || e.index == home, true);
    svg += "</g>\n";
    for (const Entry& e : atlas.systems)
        append_name(svg, e, labels[e.index], in_reach[e.index] || e.index == home, false);
    svg += "</g>\n";
}

}  // namespace

std::string star_chart_svg(const Galaxy& galaxy, std::uint16_t galaxy_number,
                           const ChartOptions& options) {
    Chart atlas{galaxy_number, options.home, {}};
    atlas.systems.reserve(SYSTEM_COUNT);
    for (std::uint16_t i = 0; i < SYSTEM_COUNT; ++i) {
        atlas.systems.push_back({i, galaxy.systems[i],
                                 system_distance(galaxy.systems[options.home], galaxy.systems[i])});
    }
    std::vector<bool> in_reach(atlas.systems.size(), false);
    std::vector<std::uint16_t> reach;
    if (options.mark_home) {
        for (std::uint16_t i : systems_in_reach(galaxy, options.home, options.range)) {
            if (i == atlas.home) continue;
            in_reach[i] = true;
            reach.push_back(i);
        }
    }

    std::string svg;
    svg.reserve(65536);
    svg += chart_head(title_text(atlas, options, reach.size()));
    if (options.mark_home) svg += reach_marks(atlas, options, reach);
    append_dots(svg, atlas, options);
    if (options.mark_home) {
        const Entry& home = atlas.systems[atlas.home];
        svg += circle(dot_x(home.system), dot_y(home.system),
                      dot_radius(home.system.tech_level) + RING_GAP,
                      attr("class", "home") + attr("fill", "none") + attr("stroke", HOME) +
                          attr("stroke-width", 15));
    }
    append_names(svg, atlas, in_reach, options.mark_home ? atlas.home : -1);
    svg += legend(atlas, options, reach.size());
    return svg + "</svg>\n";
}
