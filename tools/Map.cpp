#include "tools/Map.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <string>

#include "document/Editing.h"
#include "document/LineScanner.h"
#include "document/ThingReader.h"
#include "document/ThingTypes.h"
#include "syntax/ThingSyntax.h"
#include "tools/Commands.h"
#include "tools/DisplayText.h"
#include "tools/ToolFiles.h"

namespace Quillmere {

namespace {

// ---- Reading the things ----

// The thing's own fields, as check reads them.
MapThing thingOf(std::string_view entry, const std::string& caption) {
    MapThing thing;
    thing.caption = caption;
    ThingFields fields = ThingFieldsOf(entry);
    thing.type = std::move(fields.type);
    if (fields.uid) thing.uid = std::move(*fields.uid);
    if (fields.x && fields.y) {
        thing.positioned = true;
        thing.x = *fields.x;
        thing.y = *fields.y;
    }
    return thing;
}

// ---- Drawing ----

constexpr double PlotSize = 800;  // the square the positions are fitted into
constexpr double PlotLeft = 80;
constexpr double PlotTop = 50;
constexpr double LegendLeft = PlotLeft + PlotSize + 40;
constexpr double LegendWidth = 320;  // at least; more where its text needs it
constexpr double FontSize = 13;
constexpr double Height = PlotTop + PlotSize + 60;

// Every shape needs a case in shapeElement: its switch has no default, and falling through without
// points would make it call pop_back on an empty string.
enum class Shape { Circle, Square, Diamond, TriangleUp, TriangleDown, Plus, Cross, Star };

// The colour goes into a fill attribute as it stands, without escaping.
struct Style {
    Shape shape;
    const char* colour;
};

// One style per type of the Add NewThing window, in its order; the last one for any other type.
constexpr std::array<Style, 14> Styles = {{
    {Shape::TriangleUp, "#d62728"},    // AICreature
    {Shape::Square, "#8c564b"},        // Building
    {Shape::Cross, "#555555"},         // Dead Creature
    {Shape::Star, "#e377c2"},          // Holy Site
    {Shape::Diamond, "#1f77b4"},       // Marker
    {Shape::Circle, "#9a9a9a"},        // Object
    {Shape::TriangleDown, "#ff7f0e"},  // Physical Switch
    {Shape::Square, "#17becf"},        // Sliding Block
    {Shape::Circle, "#9467bd"},        // Sound Emitter
    {Shape::Diamond, "#d4a000"},       // Switch
    {Shape::Plus, "#2ca02c"},          // Thing
    {Shape::TriangleUp, "#0b6e4f"},    // TrackNode
    {Shape::Star, "#6a3d9a"},          // Village
    {Shape::Cross, "#000000"},         // any other type
}};
constexpr std::size_t OtherStyle = Styles.size() - 1;

// The position in ThingTypeNames is used directly as an index into Styles, so the two must keep
// the same order. The match is exact, and an unlisted or empty type falls to OtherStyle.
std::size_t styleOf(std::string_view type) {
    auto known = std::find(ThingTypeNames.begin(), ThingTypeNames.end(), type);
    return known == ThingTypeNames.end() ? OtherStyle
                                         : static_cast<std::size_t>(known - ThingTypeNames.begin());
}

std::string number(double value, int decimals = 1) {
    std::array<char, 64> digits{};
    auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        // Fixed notation of a huge value, such as 1e300 with its 301 digits, does not fit the
        // buffer. The general form with six significant digits does.
        result = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                               std::chars_format::general, 6);
    }
    std::string text(digits.data(), result.ptr);
    // Text made up of zeros, a point and a minus sign becomes plain "0", so "-0.0" and "0.00" do
    // not appear. Other values keep their trailing zeros: 5 gives "5.0".
    return text == "-0" || text.find_first_not_of("-0.") == std::string::npos ? "0" : text;
}

// A mark of half-size r around the origin, drawn with the fill of its group.
std::string shapeElement(Shape shape, double r, const std::string& id) {
    auto point = [](double x, double y) { return number(x, 2) + "," + number(y, 2) + " "; };
    std::string points;
    switch (shape) {
        case Shape::Circle:
            return "<circle id=\"" + id + "\" r=\"" + number(r, 2) + "\"/>";
        case Shape::Square:
            return "<rect id=\"" + id + "\" x=\"" + number(-r * 0.9, 2) + "\" y=\"" +
                   number(-r * 0.9, 2) + "\" width=\"" + number(r * 1.8, 2) + "\" height=\"" +
                   number(r * 1.8, 2) + "\"/>";
        case Shape::Diamond:
            points =
                point(0, -r * 1.3) + point(r * 1.3, 0) + point(0, r * 1.3) + point(-r * 1.3, 0);
            break;
        case Shape::TriangleUp:
            points = point(0, -r * 1.3) + point(r * 1.15, r * 0.75) + point(-r * 1.15, r * 0.75);
            break;
        case Shape::TriangleDown:
            points = point(0, r * 1.3) + point(r * 1.15, -r * 0.75) + point(-r * 1.15, -r * 0.75);
            break;
        case Shape::Plus:
        case Shape::Cross: {
            const double a = r * 0.4, b = r * 1.3;
            const std::array<std::array<double, 2>, 12> outline = {{{-a, -b},
                                                                    {a, -b},
                                                                    {a, -a},
                                                                    {b, -a},
                                                                    {b, a},
                                                                    {a, a},
                                                                    {a, b},
                                                                    {-a, b},
                                                                    {-a, a},
                                                                    {-b, a},
                                                                    {-b, -a},
                                                                    {-a, -a}}};
            const double turn = shape == Shape::Cross ? std::sqrt(0.5) : 1.0;
            const double side = shape == Shape::Cross ? std::sqrt(0.5) : 0.0;
            for (const auto& [px, py] : outline)
                points += point(px * turn - py * side, px * side + py * turn);
            break;
        }
        case Shape::Star:
            for (int i = 0; i < 10; ++i) {
                const double radius = i % 2 == 0 ? r * 1.5 : r * 0.6;
                const double angle = std::numbers::pi * i / 5;
                points += point(radius * std::sin(angle), -radius * std::cos(angle));
            }
            break;
    }
    points.pop_back();
    return "<polygon id=\"" + id + "\" points=\"" + points + "\"/>";
}

constexpr double Largest = std::numeric_limits<double>::max();
// A double keeps about 16 digits. A view narrower than this share of its positions' magnitude
// would leave too few of them to tell its ticks apart, and is drawn as a fixed span instead.
constexpr double Resolvable = 0x1p-32;
// Below this half-size the scale of 400 pixels over it would not be finite.
constexpr double SmallestHalf = 1e-300;
constexpr int MaxTicks = 40;  // per axis; the steps chosen give about ten

// MapSvg accepts things from any caller, so finiteness is tested again here. Counting and drawing
// both go through this test, which keeps the legend's numbers equal to the marks drawn.
bool isPlaced(const MapThing& thing) {
    return thing.positioned && std::isfinite(thing.x) && std::isfinite(thing.y);
}

// The positions along one axis and the part of it the view shows. Centres and half-sizes are
// taken from halves, which stay finite even for positions near the largest doubles.
struct Axis {
    double min = 0, max = 0;  // of the positions
    double viewHalf = 0;      // the view is centre() ± viewHalf, kept within the doubles
    double centre() const { return min / 2 + max / 2; }
    double half() const { return max / 2 - min / 2; }
    // Near the largest doubles the subtraction or addition can give an infinity; the clamp brings
    // it back to a finite edge that can be drawn.
    double viewLow() const { return std::max(centre() - viewHalf, -Largest); }
    double viewHigh() const { return std::min(centre() + viewHalf, Largest); }
};

// 1, 2 or 5 times a power of ten (10 to the `exponent`), about a third of `half`.
struct TickStep {
    double step;
    int exponent;
};

// 10 to the `exponent`, the double nearest to it: read from its decimal form, which is rounded
// exactly, where std::pow of some C libraries is one unit in the last place off.
double powerOfTen(int exponent) {
    const std::string text = "1e" + std::to_string(exponent);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

TickStep tickStep(double half) {
    const double raw = half / 3;
    int exponent = static_cast<int>(std::floor(std::log10(raw)));
    const double normal = raw / powerOfTen(exponent);
    const int digit = normal < 1.5 ? 1 : normal < 3.5 ? 2 : normal < 7.5 ? 5 : 10;
    if (digit == 10) ++exponent;
    return {(digit == 10 ? 1 : digit) * powerOfTen(exponent), exponent};
}

// A tick's value with the digits its step needs: plain decimals for everyday values, else
// scientific with as many digits as tell ticks of this axis (the largest is `largest`) apart.
std::string tickLabel(double value, TickStep step, double largest) {
    if (value == 0) return "0";
    // A step of 0.05 has exponent -2 and gets two decimals; a step of 1 or more gets none.
    if (largest < 1e9 && step.exponent >= -9) return number(value, std::max(0, -step.exponent));
    // Counts the decimal places from the largest tick's leading digit down to the step's. With a
    // largest value of 2.5e10 and a step of 1e9 that is 10 - 9 + 1 = 2 digits, as in 2.1e+10.
    // Seventeen digits suffice to tell any two doubles apart.
    const int digits =
        std::clamp(static_cast<int>(std::floor(std::log10(largest))) - step.exponent + 1, 1, 17);
    std::array<char, 64> text{};
    auto result = std::to_chars(text.data(), text.data() + text.size(), value,
                                std::chars_format::scientific, digits - 1);
    return std::string(text.data(), result.ptr);
}

// How wide UTF-8 `text` is drawn at `size` pixels, a little over what sans-serif faces take:
// the picture is made without the viewer's fonts.
double textWidth(std::string_view text, double size = FontSize) {
    std::size_t characters = 0;
    for (char byte : text) characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return static_cast<double>(characters) * size * 0.62;
}

class MapPainter {
  public:
    MapPainter(const std::vector<MapThing>& things, const std::string& heading,
               const std::string& file)
        : things_(things), heading_(heading), file_(file) {}

    std::string paint() {
        countTypes();
        fitWidth();
        out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        out_ +=
            "<svg xmlns=\"http://www.w3.org/2000/svg\" "
            "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
            number(width_, 0) + "\" height=\"" + number(Height, 0) + "\" viewBox=\"0 0 " +
            number(width_, 0) + " " + number(Height, 0) +
            "\" font-family=\"sans-serif\" font-size=\"13\">\n";
        out_ += "<title>" + XmlEscaped(heading_) + "</title>\n";
        out_ += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
        out_ += "<text x=\"" + number(PlotLeft, 0) + "\" y=\"28\" font-size=\"16\">" +
                XmlEscaped(heading_) + "</text>\n";
        defineMarks();
        if (drawn_ > 0) {
            fitView();
            drawAxes();
            drawMarks();
        } else {
            out_ += "<text x=\"" + number(PlotLeft + PlotSize / 2) + "\" y=\"" +
                    number(PlotTop + PlotSize / 2) +
                    "\" text-anchor=\"middle\" fill=\"#666666\">No thing has a position</text>\n";
        }
        drawLegend();
        out_ += "</svg>\n";
        return std::move(out_);
    }

  private:
    struct TypeCount {
        std::size_t drawn = 0;
        std::size_t unplaced = 0;
    };

    void countTypes() {
        for (const MapThing& thing : things_) {
            // Creates the type's entry even if the thing has no position, which is what gives that
            // type a legend row.
            TypeCount& count = counts_[styleOf(thing.type)];
            if (isPlaced(thing)) {
                ++count.drawn;
                // Has to be raised before extendExtent, which recognises the first placed thing by
                // a count of one.
                ++drawn_;
                extendExtent(thing);
            } else {
                ++count.unplaced;
                ++unplaced_;
            }
        }
        // Marks keep the half-size 4.5 up to 2000 things, then shrink with the square root of the
        // count: 8000 give 2.25. The floor of 1.3 is reached at about 24000. Taking at least one
        // thing avoids a division by zero.
        markSize_ =
            std::clamp(4.5 * std::sqrt(2000.0 / std::max<std::size_t>(drawn_, 1)), 1.3, 4.5);
    }

    // Wide enough for the heading and for every line of the legend.
    void fitWidth() {
        double legend = LegendWidth;
        const auto fits = [&legend](double width) { legend = std::max(legend, width + 20); };
        fits(24 + textWidth("Thing type") * 1.1 + 16 + textWidth("drawn") * 1.1);
        for (const auto& [style, count] : counts_)
            fits(24 + textWidth(typeName(style, count)) + 16 +
                 textWidth(std::to_string(count.drawn)));
        for (const std::string& line : legendLines()) fits(textWidth(line));
        width_ = std::max(LegendLeft + legend, PlotLeft + textWidth(heading_, 16) + 20);
    }

    static std::string typeName(std::size_t style, const TypeCount& count) {
        std::string name = style == OtherStyle ? "other types" : std::string(ThingTypeNames[style]);
        if (count.unplaced > 0) name += " (" + std::to_string(count.unplaced) + " unplaced)";
        return name;
    }

    // The legend's lines under the types: the totals, then the bounding box when there is one.
    std::vector<std::string> legendLines() const {
        std::vector<std::string> lines = {
            std::to_string(drawn_) + (drawn_ == 1 ? " thing" : " things") + " drawn",
            std::to_string(unplaced_) + " without PositionX and PositionY, not drawn"};
        if (drawn_ > 0) {
            lines.push_back("Bounding box (dashed):");
            lines.push_back("x " + number(x_.min, 3) + " to " + number(x_.max, 3));
            lines.push_back("y " + number(y_.min, 3) + " to " + number(y_.max, 3));
        }
        return lines;
    }

    void extendExtent(const MapThing& thing) {
        if (drawn_ == 1) {
            // The first position replaces the initial zeros, which would otherwise stretch the box
            // to the origin.
            x_.min = x_.max = thing.x;
            y_.min = y_.max = thing.y;
            return;
        }
        x_.min = std::min(x_.min, thing.x);
        x_.max = std::max(x_.max, thing.x);
        y_.min = std::min(y_.min, thing.y);
        y_.max = std::max(y_.max, thing.y);
    }

    void defineMarks() {
        out_ += "<defs>\n";
        // Two sets share the shapes: "m" ids at the size chosen for the map, "k" ids at a fixed
        // size for the legend. drawMarks and drawLegend build the same ids, so the prefixes must
        // stay in step. No fill is given here, so each use takes its colour from where it stands.
        for (std::size_t style = 0; style < Styles.size(); ++style) {
            out_ +=
                shapeElement(Styles[style].shape, markSize_, "m" + std::to_string(style)) + "\n";
            out_ += shapeElement(Styles[style].shape, 5, "k" + std::to_string(style)) + "\n";
        }
        out_ += "</defs>\n";
    }

    // One scale for both axes; the positions' box, with a margin, centred in the plot square.
    // A spread that is zero or too fine for a double at its magnitude gets a fixed span.
    void fitView() {
        const double half = std::max(x_.half(), y_.half());
        const double magnitude = std::max(std::fabs(x_.centre()), std::fabs(y_.centre()));
        // A single thing at 1000, 200 has a half of zero, so both axes get a half-view of 50: x
        // runs from 950 to 1050 and y from 150 to 250. The lower bound of 1 keeps the span above
        // zero at the origin.
        if (half < std::max(magnitude * Resolvable, SmallestHalf)) {
            x_.viewHalf = y_.viewHalf = std::max(1.0, magnitude) * 0.05;
        } else {
            // The margin is 5 percent of the larger half on both axes. Positions over 0 to 800 and
            // 0 to 200 have halves of 400 and 100, so the half-views are 420 and 120. The cap
            // catches a sum that overflows.
            x_.viewHalf = std::min(x_.half() + half * 0.05, Largest);
            y_.viewHalf = std::min(y_.half() + half * 0.05, Largest);
        }
        // The wider axis fills the plot square and the other takes less of it, so distances
        // compare equally in both directions.
        viewHalf_ = std::max(x_.viewHalf, y_.viewHalf);
        scale_ = PlotSize / 2 / viewHalf_;
    }

    // From halves, as x - centre overflows at a view edge kept within the doubles; halving and
    // doubling are exact, so ordinary positions land where (x - centre) * scale puts them.
    double screenX(double x) const {
        return PlotLeft + PlotSize / 2 + (x / 2 - x_.centre() / 2) * (2 * scale_);
    }
    // Subtracts where screenX adds, so that a larger PositionY lies higher up in the picture.
    double screenY(double y) const {
        return PlotTop + PlotSize / 2 - (y / 2 - y_.centre() / 2) * (2 * scale_);
    }

    // Calls `draw` with each multiple of the step within the axis' view, counted, so that a step
    // too small to change a value can never run away.
    template <class Draw>
    static void forEachTick(const Axis& axis, TickStep step, Draw draw) {
        const double low = axis.viewLow(), high = axis.viewHigh();
        // `first` is a multiple of the step, not a position. For a view from -20 to 820 and a step
        // of 100 it is 0, and the count is 8 - 0 + 1 = 9, for the ticks 0 to 800.
        const double first = std::ceil(low / step.step);
        const double count = std::floor(high / step.step) - first + 1;
        // Written as a negation so that a NaN count also returns. An axis whose count is out of
        // range gets no ticks at all.
        if (!(count > 0 && count <= MaxTicks)) return;
        const double largest = std::max(std::fabs(low), std::fabs(high));
        for (int i = 0; i < static_cast<int>(count); ++i) {
            // Multiplying anew for each tick keeps rounding errors from adding up; the range test
            // then drops a tick that rounding has pushed over the edge.
            const double value = (first + i) * step.step;
            if (value >= low && value <= high) draw(value, tickLabel(value, step, largest));
        }
    }

    void drawAxes() {
        const double left = screenX(x_.viewLow()), right = screenX(x_.viewHigh());
        // The top comes from the high end of y because the screen's axis is reversed; this keeps
        // the frame's height positive.
        const double top = screenY(y_.viewHigh()), bottom = screenY(y_.viewLow());
        out_ += "<rect x=\"" + number(left) + "\" y=\"" + number(top) + "\" width=\"" +
                number(right - left) + "\" height=\"" + number(bottom - top) +
                "\" fill=\"#fafafa\" stroke=\"#333333\"/>\n";
        // One step, taken from the larger half-view, serves both axes, so the grid is square and
        // the narrower axis simply has fewer ticks.
        const TickStep step = tickStep(viewHalf_);
        out_ += "<g stroke=\"#e2e2e2\">\n";
        // Labels are gathered while the grid lines are written, then put out in a group of their
        // own with a text colour instead of a stroke.
        std::string labels;
        forEachTick(x_, step, [&](double x, const std::string& label) {
            out_ += line(screenX(x), top, screenX(x), bottom);
            labels += "<text x=\"" + number(screenX(x)) + "\" y=\"" + number(bottom + 18) +
                      "\" text-anchor=\"middle\">" + label + "</text>\n";
        });
        forEachTick(y_, step, [&](double y, const std::string& label) {
            out_ += line(left, screenY(y), right, screenY(y));
            labels += "<text x=\"" + number(left - 6) + "\" y=\"" + number(screenY(y) + 4) +
                      "\" text-anchor=\"end\">" + label + "</text>\n";
        });
        out_ += "</g>\n<g fill=\"#333333\">\n" + labels + "</g>\n";
        out_ += "<text x=\"" + number((left + right) / 2) + "\" y=\"" + number(bottom + 40) +
                "\" text-anchor=\"middle\">PositionX</text>\n";
        out_ += "<text transform=\"translate(" + number(left - 62) + " " +
                number((top + bottom) / 2) +
                ") rotate(-90)\" text-anchor=\"middle\">PositionY</text>\n";
        // The bounding box of the positions.
        out_ += "<rect x=\"" + number(screenX(x_.min)) + "\" y=\"" + number(screenY(y_.max)) +
                "\" width=\"" + number(screenX(x_.max) - screenX(x_.min)) + "\" height=\"" +
                number(screenY(y_.min) - screenY(y_.max)) +
                "\" fill=\"none\" stroke=\"#888888\" stroke-dasharray=\"6 4\"/>\n";
    }

    static std::string line(double x1, double y1, double x2, double y2) {
        return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) +
               "\" y2=\"" + number(y2) + "\"/>\n";
    }

    // The commonest types first, so that the rarer ones stay visible on top.
    std::vector<std::size_t> drawingOrder() const {
        std::vector<std::size_t> order;
        // The map yields styles in index order and the sort is stable, so types with equal counts
        // keep that order and the same input gives the same picture.
        for (const auto& [style, count] : counts_) order.push_back(style);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return counts_.at(a).drawn > counts_.at(b).drawn;
        });
        return order;
    }

    void drawMarks() {
        for (std::size_t style : drawingOrder()) {
            out_ += "<g fill=\"" + std::string(Styles[style].colour) + "\">\n";
            const std::string reference =
                "<use xlink:href=\"#m" + std::to_string(style) + "\" x=\"";
            for (const MapThing& thing : things_) {
                if (!isPlaced(thing) || styleOf(thing.type) != style) continue;
                out_ += reference + number(screenX(thing.x)) + "\" y=\"" +
                        number(screenY(thing.y)) + "\"><title>";
                if (!file_.empty() && thing.line > 0)
                    out_ += XmlEscaped(file_) + ":" + std::to_string(thing.line) + ": ";
                out_ += XmlEscaped(DisplayText(thing.caption)) +
                        (thing.uid.empty() ? ", no UID"
                                           : ", UID " + XmlEscaped(DisplayText(thing.uid))) +
                        "</title></use>\n";
            }
            out_ += "</g>\n";
        }
    }

    void drawLegend() {
        double y = PlotTop + 10;
        out_ += "<g>\n<text x=\"" + number(LegendLeft) + "\" y=\"" + number(y) +
                "\" font-weight=\"bold\">Thing type</text>\n";
        out_ += "<text x=\"" + number(width_ - 20) + "\" y=\"" + number(y) +
                "\" text-anchor=\"end\" font-weight=\"bold\">drawn</text>\n";
        for (std::size_t style = 0; style < Styles.size(); ++style) {
            auto found = counts_.find(style);
            if (found == counts_.end()) continue;
            y += 22;
            const TypeCount& count = found->second;
            const std::string name = typeName(style, count);
            out_ += "<use xlink:href=\"#k" + std::to_string(style) + "\" x=\"" +
                    number(LegendLeft + 8) + "\" y=\"" + number(y - 4) + "\" fill=\"" +
                    Styles[style].colour + "\"/>\n";
            out_ += "<text x=\"" + number(LegendLeft + 24) + "\" y=\"" + number(y) + "\">" +
                    XmlEscaped(name) + "</text>\n";
            out_ += "<text x=\"" + number(width_ - 20) + "\" y=\"" + number(y) +
                    "\" text-anchor=\"end\">" + std::to_string(count.drawn) + "</text>\n";
        }
        y += 34;
        const std::vector<std::string> lines = legendLines();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The bounding box's lines stand apart, in grey.
            const double at = i < 2 ? y + 20.0 * static_cast<double>(i)
                                    : y + 48 + 20.0 * static_cast<double>(i - 2);
            out_ += "<text x=\"" + number(LegendLeft) + "\" y=\"" + number(at) + "\"" +
                    (i < 2 ? "" : " fill=\"#555555\"") + ">" + XmlEscaped(lines[i]) + "</text>\n";
        }
        out_ += "</g>\n";
    }

    const std::vector<MapThing>& things_;
    const std::string& heading_;
    const std::string& file_;
    double width_ = LegendLeft + LegendWidth;
    std::string out_;
    std::map<std::size_t, TypeCount> counts_;
    std::size_t drawn_ = 0;
    std::size_t unplaced_ = 0;
    double markSize_ = 4;
    // countTypes fills the extents, fitView the half-views.
    Axis x_, y_;
    double viewHalf_ = 1;  // of the plot square
    // Pixels per unit of position, the same for x and y.
    double scale_ = 1;
};

// The second comparison lets a name typed in UTF-8 match the file's Windows-1252: a byte 0xE9 in
// the file and a typed é both become C3 A9. The first accepts identical bytes without converting
// them.
bool namesSection(const std::string& name, const std::string& wanted) {
    return name == wanted || DisplayText(name) == DisplayArgument(wanted);
}

}  // namespace

std::vector<MapThing> CollectThings(const EntryList& entries, const CaptionList& captions,
                                    const std::optional<std::string>& section, bool& sectionFound,
                                    const std::vector<std::uint64_t>& entryLines) {
    std::vector<int> sectionEntries;
    std::vector<std::string> names = ListSections(entries, captions, sectionEntries);
    sectionFound = !section;
    std::vector<MapThing> things;
    bool wanted = !section;
    std::size_t nextSection = 0;
    const int count = std::min<int>(captions.count(), static_cast<int>(entries.size()));
    for (int j = 0; j < count; ++j) {
        if (nextSection < sectionEntries.size() && sectionEntries[nextSection] == j) {
            if (section) wanted = namesSection(names[nextSection], *section);
            sectionFound = sectionFound || wanted;
            ++nextSection;
            continue;
        }
        std::string caption = captions.get(j);
        if (lineHasWord(caption, SectionEndWord)) {
            if (section) wanted = false;
            continue;
        }
        if (lineHasWord(caption, SectionWord) || !wanted) continue;
        things.push_back(thingOf(entries[static_cast<std::size_t>(j)].Bytes(), caption));
        if (static_cast<std::size_t>(j) < entryLines.size())
            things.back().line = entryLines[static_cast<std::size_t>(j)];
    }
    return things;
}

std::string MapSvg(const std::vector<MapThing>& things, const std::string& heading,
                   const std::string& file) {
    return MapPainter(things, heading, file).paint();
}

namespace {

// A level read for its map: its entries and captions as the editor's Open gives them, and the
// file line that opens each entry, counted as check counts them.
struct Level {
    EntryList entries;
    VectorCaptionList captions;
    std::vector<std::uint64_t> entryLines;
};

// A line opens an entry as the reader decides it.
bool opensEntry(const ScannedLine& scanned) {
    if (scanned.text.empty()) return false;
    const std::string_view head =
        (scanned.flags & HasNul) ? textBeforeNul(scanned.text) : scanned.text;
    return EntryOpenedBy(head, (scanned.flags & HasXX) != 0, (scanned.flags & HasNe) != 0) !=
           EntryKind::None;
}

bool readLevel(const std::string& in, Level& level) {
    ThingReader reader;
    LineScanner lines;  // the reader's line rules, each line on its own
    const auto onLine = [&level](const ScannedLine& scanned) {
        if (opensEntry(scanned)) level.entryLines.push_back(scanned.number);
    };
    if (!ReadInputInChunks(in, [&](std::string_view chunk) {
            const bool more = reader.feed(chunk);
            lines.feed(chunk, onLine);
            return more;
        }))
        return false;
    reader.finish();
    lines.finish(onLine);
    level.entries = std::move(reader.entries);
    level.captions.appendMany(std::move(reader.captions));
    if (level.entryLines.size() != level.entries.size()) level.entryLines.clear();
    return true;
}

// "its sections: "A", "B"", or that it has none; the first few of many.
std::string sectionsOf(const Level& level) {
    std::vector<int> starts;
    const std::vector<std::string> names = ListSections(level.entries, level.captions, starts);
    if (names.empty()) return "it has no sections";
    constexpr std::size_t Shown = 20;
    std::string text = names.size() == 1 ? "its section: " : "its sections: ";
    for (std::size_t i = 0; i < names.size() && i < Shown; ++i)
        text += (i > 0 ? ", \"" : "\"") + ShownName(DisplayText(names[i])) + "\"";
    if (names.size() > Shown) text += " and " + std::to_string(names.size() - Shown) + " more";
    return text;
}

}  // namespace

int RunMap(const Call& call) {
    const std::string& in = call.operands[0];
    const std::string& out = call.operands[1];
    std::optional<std::string> section;
    if (const std::string* name = call.option("--section")) section = *name;
    static Level* const level = new Level;  // kept to the end, as tngtool keeps its documents
    if (!readLevel(in, *level)) return Failed;
    bool sectionFound = false;
    std::vector<MapThing> things =
        CollectThings(level->entries, level->captions, section, sectionFound, level->entryLines);
    if (!sectionFound) {
        ReportProblem(InputName(in),
                      "no section named \"" + ShownName(*section) + "\"; " + sectionsOf(*level));
        return Failed;
    }
    std::string heading = "Things of " + InputName(in);
    if (section) heading += ", section " + *section;
    return WriteOutput(out, MapSvg(things, DisplayArgument(heading), ShownName(in))) ? Succeeded
                                                                                     : Failed;
}

}  // namespace Quillmere
