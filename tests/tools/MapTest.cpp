// tngtool map: which things it takes from a document, and the SVG it draws of them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <set>
#include <string>

#include "document/ThingFile.h"
#include "tools/Map.h"

using namespace Quillmere;

using namespace std::string_literals;

namespace {

// Keeps the entries together with their captions, since CollectThings needs both lists from the
// same reading.
struct Document {
    explicit Document(const std::string& bytes) { ReadThingBytes(bytes, entries, captions); }
    EntryList entries;
    VectorCaptionList captions;
};

// Without a section it takes the things of the whole document. The document ends with this call,
// so the things have to hold their own text.
std::vector<MapThing> collect(const std::string& bytes,
                              const std::optional<std::string>& section = std::nullopt) {
    Document document(bytes);
    // Starts false, so the check below also fails if CollectThings leaves it alone. It must be
    // true even when no section was asked for.
    bool found = false;
    std::vector<MapThing> things =
        CollectThings(document.entries, document.captions, section, found);
    EXPECT_TRUE(found);
    return things;
}

// Two things in North, one in a section whose name holds the single byte E2, and one after the
// last section end. Between them they have a complete position, one with PositionY missing and one
// that is not a number.
const std::string Level =
    "Version 2;\r\n"
    "XXXSectionStart North;\r\n"
    "NewThing Dead Creature;\r\nUID 7;\r\nStartCTCPhysicsStandard;\r\nPositionX -1.5;\r\n"
    "PositionY +2e3;\r\nEndCTCPhysicsStandard;\r\nStartOwner;\r\nUID 9;\r\nEndOwner;\r\n"
    "EndThing;\r\n"
    "NewThing Marker;\r\nPositionX 4;\r\nEndThing;\r\n"
    "XXXSectionEnd;\r\n"
    "XXXSectionStart Ch\xE2teau;\r\n"
    "NewThing Object;\r\nUID 8;\r\nPositionX 1;\r\nPositionY nan;\r\nEndThing;\r\n"
    "XXXSectionEnd;\r\n"
    "NewThing Switch;\r\nPositionX 0;\r\nPositionY 0;\r\nEndThing;\r\n";

TEST(Map, TakesTypeUidAndPositionOfEachThing) {
    std::vector<MapThing> things = collect(Level);
    ASSERT_EQ(things.size(), 4u);
    EXPECT_EQ(things[0].type, "Dead Creature");
    EXPECT_EQ(things[0].caption, "NewThing Dead Creature");
    EXPECT_EQ(things[0].uid, "7");  // not the 9 of its owner group
    EXPECT_TRUE(things[0].positioned);
    EXPECT_EQ(things[0].x, -1.5);
    // PositionY is written "+2e3": both the plus sign and the exponent have to be understood.
    EXPECT_EQ(things[0].y, 2000);
    EXPECT_FALSE(things[1].positioned);  // PositionX alone
    EXPECT_EQ(things[1].uid, "");
    EXPECT_FALSE(things[2].positioned);  // not a finite number
    EXPECT_TRUE(things[3].positioned);   // outside any section, still a thing of the level
}

TEST(Map, SectionByItsNameRawOrInUtf8) {
    EXPECT_EQ(collect(Level, "North").size(), 2u);
    // The file holds â as the single byte E2. The same section must be found by that byte and by
    // the UTF-8 form C3 A2.
    for (const std::string& name : {"Ch\xE2teau"s, "Ch\xC3\xA2teau"s}) {
        std::vector<MapThing> things = collect(Level, name);
        ASSERT_EQ(things.size(), 1u) << name;
        EXPECT_EQ(things[0].uid, "8");
    }
    Document document(Level);
    // Starts true, so the call itself has to clear it for a section that does not exist.
    bool found = true;
    EXPECT_TRUE(CollectThings(document.entries, document.captions, "South", found).empty());
    EXPECT_FALSE(found);
}

// The places of the marks in the order they are drawn, which the scale test relies on to tell its
// three things apart.
std::vector<std::pair<double, double>> markPlaces(const std::string& svg) {
    std::vector<std::pair<double, double>> places;
    // The pattern needs the `re` delimiter because it contains )" itself. Numbers with an exponent
    // do not match, so a mark written that way would be missing from the count.
    std::regex mark(R"re(<use xlink:href="#m\d+" x="([-0-9.]+)" y="([-0-9.]+)"><title>)re");
    for (std::sregex_iterator it(svg.begin(), svg.end(), mark), end; it != end; ++it)
        places.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    return places;
}

// A thing with a position, alike in type and UID for each call. Tests change only what they are
// about.
MapThing placed(double x, double y, std::string caption = "NewThing Object") {
    MapThing thing;
    thing.type = "Object";
    thing.caption = std::move(caption);
    thing.uid = "1";
    thing.positioned = true;
    thing.x = x;
    thing.y = y;
    return thing;
}

TEST(Map, OneScaleForBothAxesWithYUp) {
    std::vector<std::pair<double, double>> marks =
        markPlaces(MapSvg({placed(0, 0), placed(100, 0), placed(0, 50)}, "level"));
    ASSERT_EQ(marks.size(), 3u);
    // The things lie 100 apart in x and 50 in y, so with one scale the first distance is twice the
    // second. The small tolerance leaves room for rounded coordinates.
    const double across = marks[1].first - marks[0].first;
    const double up = marks[0].second - marks[2].second;  // y grows downwards on screen
    // Without this, marks drawn all in one place would pass, as 0 is twice 0.
    EXPECT_GT(across, 0);
    EXPECT_NEAR(across, 2 * up, 0.2);
}

TEST(Map, CountsThingsWithoutPositionButDrawsOnlyTheOthers) {
    MapThing unplaced = placed(0, 0);
    unplaced.positioned = false;
    std::string svg = MapSvg({placed(1, 1), unplaced, unplaced}, "level");
    EXPECT_EQ(markPlaces(svg).size(), 1u);
    // The count is worded in the singular for one thing. The unplaced ones appear both in the
    // total and beside their type.
    EXPECT_NE(svg.find("1 thing drawn"), std::string::npos);
    EXPECT_NE(svg.find("2 without PositionX and PositionY"), std::string::npos);
    EXPECT_NE(svg.find("Object (2 unplaced)"), std::string::npos);
}

TEST(Map, EachMarkNamesItsThingsFileLine) {
    Document document(Level);
    bool found = false;
    std::vector<MapThing> things = CollectThings(document.entries, document.captions, {}, found,
                                                 {2, 3, 14, 17, 18, 19, 24, 25});
    ASSERT_EQ(things.size(), 4u);
    EXPECT_EQ(things[0].line, 3u);
    EXPECT_EQ(things[3].line, 25u);
    const std::string svg = MapSvg(things, "level", "a&b.tng");
    EXPECT_NE(svg.find("<title>a&amp;b.tng:3: NewThing Dead Creature, UID 7</title>"),
              std::string::npos);
    EXPECT_NE(svg.find("<title>a&amp;b.tng:25: NewThing Switch, no UID</title>"),
              std::string::npos);
    EXPECT_NE(MapSvg(things, "level").find("<title>NewThing Switch, no UID</title>"),
              std::string::npos)
        << "no file, no line";
}

// Every text of the legend, as wide as a sans-serif face draws it, ends inside the picture.
TEST(Map, TheLegendFitsItsText) {
    MapThing unplaced = placed(0, 0, "NewThing Physical Switch");
    unplaced.type = "Physical Switch";
    unplaced.positioned = false;
    std::vector<MapThing> things(123456, unplaced);
    things.push_back(placed(-123456.125, 987654.5));
    const std::string svg = MapSvg(things, "level");
    std::smatch width;
    ASSERT_TRUE(std::regex_search(svg, width, std::regex(R"re(<svg [^>]* width="([0-9.]+)")re")));
    const double right = std::stod(width[1]);
    std::regex text(R"re(<text x="([-0-9.]+)" y="[-0-9.]+"( fill="[^"]*")?>([^<]*)</text>)re");
    int texts = 0;
    for (std::sregex_iterator it(svg.begin(), svg.end(), text), end; it != end; ++it, ++texts) {
        const std::string shown = (*it)[3];
        EXPECT_LE(std::stod((*it)[1]) + 0.6 * 13 * static_cast<double>(shown.size()), right)
            << shown;
    }
    EXPECT_GE(texts, 5);
}

TEST(Map, TextIsEscapedUtf8WithoutControlBytes) {
    std::string svg = MapSvg({placed(1, 1, "NewThing <a&b> \"q\" \x80\x01\x7F\0"s)}, "<&>");
    // The byte 80 comes out as the euro sign, E2 82 AC in UTF-8, as Windows-1252 reads it. The
    // title passes through the same escaping as the captions.
    EXPECT_NE(svg.find("NewThing &lt;a&amp;b&gt; &quot;q&quot; \xE2\x82\xAC"), std::string::npos);
    EXPECT_NE(svg.find("<title>&lt;&amp;&gt;</title>"), std::string::npos);
    for (char c : svg) {
        // Plain char may be signed, and the bytes of UTF-8 characters would then be negative and
        // fail the comparison.
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 || byte == '\n') << int(byte);
    }
}

// Every coordinate the picture gives is a plain finite number.
void expectOnlyFiniteNumbers(const std::string& svg) {
    // Searches the whole picture, words included, so the titles and captions given to it must not
    // contain "nan" or "inf" themselves.
    EXPECT_FALSE(std::regex_search(svg, std::regex("nan|inf", std::regex::icase)));
    std::regex attribute(R"re( (x|y|x1|y1|x2|y2|width|height|r)="([^"]*)")re");
    // Has no place for an exponent, so a value such as 1e+20 is refused even though it is finite.
    std::regex plainNumber(R"re(-?[0-9]+(\.[0-9]+)?)re");
    for (std::sregex_iterator it(svg.begin(), svg.end(), attribute), end; it != end; ++it) {
        const std::string value = (*it)[2];
        if (value == "100%") continue;
        EXPECT_TRUE(std::regex_match(value, plainNumber)) << (*it)[0];
    }
}

// The tick labels of one axis: x labels are centred under the plot, y labels end left of it.
std::vector<std::string> tickLabels(const std::string& svg, const std::string& anchor) {
    // Without a tick group there are no labels, and the check for at least one label then fails in
    // the caller.
    std::size_t begin = svg.find("<g fill=\"#333333\">");
    if (begin == std::string::npos) return {};
    // The group is taken up to the first closing tag after it, so this works as long as the ticks
    // hold no group of their own.
    const std::string ticks = svg.substr(begin, svg.find("</g>", begin) - begin);
    std::vector<std::string> labels;
    std::regex label("text-anchor=\"" + anchor + "\">([^<]*)</text>");
    for (std::sregex_iterator it(ticks.begin(), ticks.end(), label), end; it != end; ++it)
        labels.push_back((*it)[1]);
    return labels;
}

// A set of positions and how many of them can be drawn, which are those finite in both x and y.
struct ExtremeSet {
    const char* name;
    std::vector<std::pair<double, double>> positions;
    std::size_t drawn;
};

constexpr double Largest = std::numeric_limits<double>::max();
constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

// Positions whose spread a double barely tells apart, spans that overflow, values that are not
// finite: each gives a picture with a few distinct ticks per axis (one on a flat axis) and
// nothing but numbers.
TEST(Map, ExtremePositionsGiveAFinitePicture) {
    // Near 1e17 neighbouring doubles are 16 apart, so adding a tick step of 1 would change nothing
    // and a loop over ticks would not move on. From the lowest to the largest double the span
    // itself overflows to infinity. 5e-324 and 1e-323 are the two smallest doubles above zero,
    // where dividing by the span can overflow.
    const ExtremeSet sets[] = {
        {"far x, y one apart", {{1e17, 0}, {1e17, 1}}, 2},
        {"far negative x, y half apart", {{-1e20, 3}, {-1e20, 3.5}}, 2},
        {"one unit in the last place", {{1e17, 0}, {100000000000000016.0, 0}}, 2},
        {"the largest doubles", {{Largest, Largest}, {-Largest, -Largest}}, 2},
        {"widest x at a far y", {{-Largest, 1e308}, {Largest, 1e308}}, 2},
        {"one thing at the largest", {{-Largest, Largest}}, 1},
        {"one thing at the origin", {{0, 0}}, 1},
        {"the smallest doubles", {{5e-324, 0}, {1e-323, -5e-324}}, 2},
        {"far and near", {{1e300, 1e-300}, {-1e-300, 0}}, 2},
        {"not finite", {{Infinity, 0}, {0, NotANumber}, {-Infinity, -Infinity}, {2, 3}}, 1},
        {"largest on both axes, the far ends apart",
         {{Largest, -5.8e303}, {3.5e-264, Largest}, {4.3e-300, -1.74e308}},
         3},
        {"an ordinary level", {{0, 0}, {100, 50}, {-20.5, 7}}, 3},
    };
    for (const ExtremeSet& set : sets) {
        // Adds the name of the set to each failure below, including those raised in the helper.
        SCOPED_TRACE(set.name);
        std::vector<MapThing> things;
        for (auto [x, y] : set.positions) things.push_back(placed(x, y));
        const std::string svg = MapSvg(things, "level");
        EXPECT_EQ(markPlaces(svg).size(), set.drawn);
        EXPECT_NE(svg.find(std::to_string(set.drawn) + (set.drawn == 1 ? " thing" : " things") +
                           " drawn"),
                  std::string::npos);
        // The closing tag and its newline are seven characters; their presence shows that the
        // picture was written to its end.
        EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
        expectOnlyFiniteNumbers(svg);
        for (const char* anchor : {"middle", "end"}) {
            std::vector<std::string> labels = tickLabels(svg, anchor);
            EXPECT_GE(labels.size(), 1u) << anchor;
            EXPECT_LE(labels.size(), 40u) << anchor;
            // A set drops duplicates, so equal sizes mean that no two ticks of the axis carry the
            // same label.
            EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size())
                << anchor << ": " << testing::PrintToString(labels);
        }
    }
}

// With no positions there is no range to scale by, and the picture must still be complete and say
// so.
TEST(Map, NothingPositionedStillGivesAPicture) {
    std::string svg = MapSvg({}, "empty");
    EXPECT_NE(svg.find("No thing has a position"), std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

}  // namespace
