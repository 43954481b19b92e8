#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/ThingColouring.h"

using namespace Quillmere;

namespace {

using namespace std::string_literals;

// A line and its kinds as letters, one a byte: . plain, T thing line, G group line, M marker
// line, F field name, N number, S string. Blanks take the kind before them.
std::string kindsOf(const std::string& line) {
    std::vector<ColourSpan> spans = {{99, TextKind::String}};  // replaced, not added to
    ColourThingLine(line, spans);
    std::string letters;
    for (const ColourSpan& span : spans) {
        const char letter = ".TGMFNS"[static_cast<int>(span.kind)];
        letters.append(span.end - letters.size(), letter);
    }
    return letters;
}

TEST(ThingColouring, TellsTheKindOfEachByte) {
    const struct {
        std::string line;
        std::string kinds;
    } cases[] = {
        {"", ""},
        {"NewThing AICreature;", "TTTTTTTTTTTTTTTTTTTT"},
        {"XXXSectionStart North;", "MMMMMMMMMMMMMMMMMMMMMM"},
        {"Gamma XXX 12;", "MMMMMMMMMMMMM"},  // a misspelt marker shows as one
        {"StartCTCPhysicsStandard;", "GGGGGGGGGGGGGGGGGGGGGGGG"},
        {"  EndThing; ", "GGGGGGGGGGGG"},
        {"Start;", "FFFFF."},  // no group without a name
        {"StartX; y", "FFFFFF..."},
        {"Player 1;", "FFFFFFFN."},
        {"ScriptName \"NULL\";", "FFFFFFFFFFFSSSSSS."},
        {"Name \"open", "FFFFFSSSSS"},
        {"Position 1043.78,-2.5,4e-3;", "FFFFFFFFFNNNNNNNNNNNNNNNNN."},
        {"\tUID 18446741874686296063;", ".FFFFNNNNNNNNNNNNNNNNNNNN."},
        {"Region_000000 12ab x9 1.2.3;", "FFFFFFFFFFFFFF.............."},
        {"Tag a-5 -5 +6;", "FFFF....NNNNN."},
        {"12 apples", "NNN......"},
        {"Tint 1,a,2,", "FFFFFN...N."},
        {"q\0NewThing 3;"s, "F..........N."},  // the marker after a NUL is not seen
    };
    for (const auto& c : cases) EXPECT_EQ(kindsOf(c.line), c.kinds) << c.line;
}

TEST(ThingColouring, AVeryLongLineStaysPlain) {
    const std::string line = "NewThing " + std::string(LongestColouredLine, 'x');
    std::vector<ColourSpan> spans;
    ColourThingLine(line, spans);
    EXPECT_EQ(spans, (std::vector<ColourSpan>{{line.size(), TextKind::Plain}}));
}

}  // namespace
