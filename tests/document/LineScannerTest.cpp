// The line rules on bytes given as a table, each case fed whole and split at every point, and
// long runs of the bytes that matter fed in pieces of many sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/LineScanner.h"

using namespace Quillmere;

namespace {

using namespace std::string_literals;

// One line as a test expects it or as the scanner gave it. The text is a copy, since the scanner's
// view may point into a piece that is destroyed before the results are compared.
struct Line {
    std::uint64_t number;
    std::string text;
    unsigned flags;
    bool operator==(const Line&) const = default;
};

struct Scan {
    std::vector<Line> lines;
    bool ended = false;
    std::uint64_t endLine = 0;
    bool bytesAfterEnd = false;
    bool operator==(const Scan&) const = default;
};

// GoogleTest finds this through the argument's type and prints with it when a comparison fails.
// PrintToString writes control bytes as escapes, so a CR or NUL can be seen in the message.
void PrintTo(const Scan& scan, std::ostream* out) {
    for (const Line& line : scan.lines)
        *out << line.number << ":" << testing::PrintToString(line.text) << "/" << line.flags << " ";
    if (scan.ended) *out << "ended at " << scan.endLine << (scan.bytesAfterEnd ? " +bytes" : "");
}

// Feeds `bytes` cut at `cuts` (offsets, ascending), each piece a copy the scanner cannot keep.
// Runs of plain lines that a joining scanner hands over as one are split up again.
Scan scan(const std::string& bytes, const std::vector<std::size_t>& cuts, bool join = false) {
    LineScanner scanner(join);
    Scan result;
    auto collect = [&](const ScannedLine& line) {
        if (join && line.buffer == nullptr && line.flags == JoinedLines) {
            // Lines in a joined run are parted by CR LF and numbered on from the first; the last
            // has no break behind it and is added after the loop. From number 4, a CR LF CR LF b
            // gives 4 a, 5 empty and 6 b.
            std::uint64_t number = line.number;
            std::string_view text = line.text;
            for (std::size_t crLf; (crLf = text.find("\r\n")) != std::string_view::npos;) {
                result.lines.push_back({number++, std::string(text.substr(0, crLf)), 0});
                text.remove_prefix(crLf + 2);
            }
            result.lines.push_back({number, std::string(text), 0});
            return;
        }
        result.lines.push_back({line.number, std::string(line.text), line.flags});
    };
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        // A cut at 0 gives an empty piece, so feeding no bytes is tried too. The cuts must ascend:
        // with a smaller cut after a larger one, cut - at would wrap around.
        std::string piece = bytes.substr(at, cut - at);
        at = cut;
        scanner.feed(piece, collect);
    }
    std::string piece = bytes.substr(at);
    scanner.feed(piece, collect);
    // The scanner cannot know before this call that no more bytes follow, so a last line without a
    // break, such as b in a CR LF b, is collected here. The end state is read only afterwards.
    scanner.finish(collect);
    result.ended = scanner.ended();
    result.endLine = result.ended ? scanner.endLine() : 0;
    result.bytesAfterEnd = scanner.bytesAfterEnd();
    return result;
}

constexpr unsigned None = 0;

struct Case {
    const char* name;
    std::string bytes;
    std::vector<Line> lines;
    std::uint64_t endLine;  // 0: no Ctrl-Z ends the data
    bool bytesAfterEnd;
};

class LineRules : public testing::TestWithParam<Case> {};

TEST_P(LineRules, GiveTheLinesWholeAndCutAnywhere) {
    const Case& c = GetParam();
    // Line numbers start at 1, so an endLine of 0 is free to mean that nothing ended the data.
    Scan expected{c.lines, c.endLine != 0, c.endLine, c.bytesAfterEnd};
    EXPECT_EQ(scan(c.bytes, {}), expected);
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut)
        EXPECT_EQ(scan(c.bytes, {cut}), expected) << "cut at " << cut;
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) everyByte.push_back(cut);
    EXPECT_EQ(scan(c.bytes, everyByte), expected) << "a byte at a time";
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut)
        EXPECT_EQ(scan(c.bytes, {cut}, true), expected) << "joined, cut at " << cut;
}

// A CR right before an LF, or as the final byte, belongs to the break; others are dropped and set
// DroppedCr, so a CR CR CR LF is the line a with two CRs dropped. The XX and Ne flags go by the
// text after dropping: X CR X counts as XX. Ctrl-Z ends the data only where its line has no text
// yet, and dropped CRs are not text. That line is not reported; only endLine gives its number.
INSTANTIATE_TEST_SUITE_P(
    Scanner, LineRules,
    testing::Values(
        Case{"Empty", "", {}, 0, false},
        Case{"Lf", "a\nb\n", {{1, "a", None}, {2, "b", None}}, 0, false},
        Case{"CrLf", "a\r\nb\r\n", {{1, "a", None}, {2, "b", None}}, 0, false},
        Case{"LastLineWithoutBreak", "a\r\nb", {{1, "a", None}, {2, "b", None}}, 0, false},
        Case{"EmptyLinesCount",
             "\n\r\n\nx",
             {{1, "", None}, {2, "", None}, {3, "", None}, {4, "x", None}},
             0,
             false},
        Case{"LoneCrIsDropped", "a\rb\n", {{1, "ab", DroppedCr}}, 0, false},
        Case{"LfCrLf", "a\n\r\nb", {{1, "a", None}, {2, "", None}, {3, "b", None}}, 0, false},
        Case{"CrRunBeforeLf", "a\r\r\r\nb", {{1, "a", DroppedCr}, {2, "b", None}}, 0, false},
        Case{"CrsAlone", "\r\r\r", {{1, "", DroppedCr}}, 0, false},
        Case{"FinalCrEndsTheLine", "a\r", {{1, "a", None}}, 0, false},
        Case{"CrAtTheStart", "\rNewThing\n", {{1, "NewThing", DroppedCr | HasNe}}, 0, false},
        Case{"Nul", "a\0b\nc"s, {{1, "a\0b"s, HasNul}, {2, "c", None}}, 0, false},
        Case{"MarkerLetters",
             "XXXSection\nNewThing\nX N e",
             {{1, "XXXSection", HasXX}, {2, "NewThing", HasNe}, {3, "X N e", None}},
             0,
             false},
        Case{"PairsJoinedByDroppingCrs",
             "X\rX N\r\re\n",
             {{1, "XX Ne", DroppedCr | HasXX | HasNe}},
             0,
             false},
        Case{"CtrlZEndsTheData",
             "a\n\x1A"
             "b\nc\n",
             {{1, "a", None}},
             2,
             true},
        Case{"CtrlZAfterCrs", "a\n\r\r\x1A\nc", {{1, "a", None}}, 2, true},
        Case{"CtrlZAsTheLastByte", "a\n\x1A", {{1, "a", None}}, 2, false},
        Case{"CtrlZThenCr", "\x1A\r", {}, 1, true},
        Case{"CtrlZInsideALine", "a\x1A\n\x1A", {{1, "a\x1A", None}}, 2, false},
        Case{"CtrlZAfterText", "ab\r\x1A\n", {{1, "ab\x1A", DroppedCr}}, 0, false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Lines longer than a block and runs of CRs across the 64-byte blocks and the pieces.
TEST(LineScanner, LongRunsReadAlikeInAnyPieces) {
    const std::string crs(300, '\r');
    const std::string text(200, 't');
    const std::string bytes = "a" + crs + "b\r\n" + text + "\r\n" + crs + "\n" + text + "XX" +
                              crs.substr(0, 63) + "\r\n" + "\0"s + text + "\r\r\n" + crs + "\x1A";
    const Scan expected{{{1, "ab", DroppedCr},
                         {2, text, None},
                         {3, "", DroppedCr},
                         {4, text + "XX", DroppedCr | HasXX},
                         {5, "\0"s + text, HasNul | DroppedCr}},
                        true,
                        6,
                        false};
    EXPECT_EQ(scan(bytes, {}), expected);
    // Steps of 63 and 65 shift each border by one byte against the 64-byte blocks. The data is
    // 1579 bytes long, so even 500 makes four pieces.
    for (std::size_t step : {1, 2, 3, 7, 63, 64, 65, 127, 500}) {
        std::vector<std::size_t> cuts;
        for (std::size_t cut = step; cut < bytes.size(); cut += step) cuts.push_back(cut);
        EXPECT_EQ(scan(bytes, cuts), expected) << "pieces of " << step;
        EXPECT_EQ(scan(bytes, cuts, true), expected) << "joined, pieces of " << step;
    }
    // Many lines in one piece, plain ones between flagged ones, empty ones and bare LFs.
    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += i % 5 == 0    ? "NewThing\r\n"
                : i % 17 == 0 ? "\r\n"
                : i % 23 == 0 ? "b\n"
                              : "plain\r\n";
    EXPECT_EQ(scan(many, {}, true), scan(many, {}));
    EXPECT_EQ(scan(many, {4096}, true), scan(many, {}));

    // Each byte that sets a flag, right before a line break at every place in a block.
    const struct {
        std::string byte;
        std::string text;
        unsigned flags;
    } lastBytes[] = {
        {"\0"s, "\0"s, HasNul}, {"XX", "XX", HasXX}, {"Ne", "Ne", HasNe}, {"\r\r", "", DroppedCr}};
    // The two CRs leave no text. Before a bare LF the second is part of the break and only the
    // first is dropped; before CR LF both are dropped. The flag is the same either way.
    for (const auto& last : lastBytes) {
        for (std::size_t offset = 0; offset < 70; ++offset) {
            const std::string start(offset, 'p');
            const Scan lines{{{1, start + last.text, last.flags}, {2, "q", None}}};
            EXPECT_EQ(scan(start + last.byte + "\nq", {}), lines) << offset;
            EXPECT_EQ(scan(start + last.byte + "\r\nq", {}), lines) << offset;
            const std::string twice = start + "\r\n" + start + last.byte + "\r\nq";
            EXPECT_EQ(scan(twice, {}, true), scan(twice, {})) << offset;
        }
    }
}

}  // namespace
