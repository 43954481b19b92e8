#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/LineText.h"

using namespace Quillmere;

namespace {

// The line starts of `bytes`, found the plain way.
std::vector<std::size_t> startsOf(const std::string& bytes) {
    std::vector<std::size_t> starts{0};
    for (std::size_t at = 1; at < bytes.size(); ++at) {
        if (bytes[at] == '\n' && bytes[at - 1] == '\r') starts.push_back(at + 1);
    }
    return starts;
}

// Reads the text without closing its gap, as the pane does.
void expectLines(const LineText& text, const std::string& bytes) {
    // A failing ASSERT leaves only this helper, not the test that called it, so a caller that
    // loops has to look at HasFailure itself.
    ASSERT_TRUE(text.Equals(bytes));
    ASSERT_EQ(text.Copy(0, text.Size()), bytes);
    const std::vector<std::size_t> starts = startsOf(bytes);
    // The counts must agree before the loop, which asks the text for each line number found in the
    // plain reading.
    ASSERT_EQ(text.LineCount(), starts.size()) << bytes;
    for (std::size_t line = 0; line < starts.size(); ++line) {
        EXPECT_EQ(text.LineStart(line), starts[line]) << bytes;
        EXPECT_EQ(text.LineOf(starts[line]), line);
    }
}

TEST(LineText, OnlyCrLfEndsALine) {
    LineText text;
    text.Reset("a\rb\nc\r\nd\r\n\r\n");
    expectLines(text, "a\rb\nc\r\nd\r\n\r\n");
    EXPECT_EQ(text.LineEnd(0), 5u);
    EXPECT_EQ(text.LineEnd(3), text.Size());
    EXPECT_EQ(text.CharacterOf(7), 6u) << "a line break is one character";
    EXPECT_EQ(text.PositionOfCharacter(6), 7u);
    EXPECT_EQ(text.PositionOfCharacter(99), text.Size());
}

TEST(LineText, EditsWithinTheRoomOfItsGapMoveNoByteElsewhere) {
    LineText text;
    text.Reset("ab\r\ncd");
    text.Replace(0, 0, "x");  // makes the room
    const char* room = text.Range(0, 1).first.data();
    text.Replace(1, 1, "y");
    text.Replace(2, 2, "z");
    EXPECT_EQ(text.Range(0, 1).first.data(), room);
    EXPECT_EQ(text.Bytes(), "xyzab\r\ncd");
}

// The document keeps a text and the pane edits it: one set of bytes, one revision, however
// many names it has; a copy is a text of its own.
TEST(LineText, ASharedTextIsOneTextAndItsRevisionFollowsItsBytes) {
    LineText kept("NewThing A;\r\nx;");
    LineText shown;
    shown.ShareWith(kept);
    EXPECT_TRUE(shown.SharesWith(kept));
    EXPECT_FALSE(kept.HasLineIndex()) << "a kept text has no line index until asked";
    shown.IndexLines();
    ASSERT_TRUE(kept.HasLineIndex());
    const std::uint64_t atStart = kept.Revision();
    EXPECT_EQ(shown.Revision(), atStart);

    shown.Replace(13, 14, "x");
    EXPECT_EQ(kept.Revision(), atStart) << "the same bytes over themselves change nothing";
    shown.Replace(13, 14, "y");
    EXPECT_EQ(kept, "NewThing A;\r\ny;");
    EXPECT_EQ(kept.LineCount(), 2u);
    const std::uint64_t edited = kept.Revision();
    EXPECT_NE(edited, atStart);
    shown.Replace(13, 14, "x");
    EXPECT_NE(kept.Revision(), atStart) << "edited back is still another revision";

    const LineText copy = kept;
    EXPECT_EQ(copy, kept);
    EXPECT_FALSE(copy.SharesWith(kept));
    EXPECT_NE(copy.Revision(), kept.Revision()) << "two texts never share a revision";
    LineText plain("a\r\nb");
    plain.Replace(1, 1, "z");
    plain.Append("c");
    EXPECT_FALSE(plain.HasLineIndex()) << "edits without the index keep none";
    EXPECT_EQ(plain, "az\r\nbc");
}

// A text's index is found 64 bytes at a time: line breaks on either side of and across the
// blocks' edges, lone CRs and LFs among them, and a tail after the last whole block.
TEST(LineText, TheIndexFindsEveryLineBreakWhereverTheBlocksEnd) {
    for (std::size_t at = 0; at < 200; ++at) {
        std::string bytes(at, 'a');
        bytes += "\r\nb\rc\nd\r\n";
        bytes += std::string(at % 67, 'e') + "\r\n\r\n\r";
        LineText text{std::string_view(bytes)};
        text.IndexLines();
        expectLines(text, bytes);
        if (HasFailure()) return;
    }
}

TEST(LineText, StepsOverALineBreakWhole) {
    LineText text;
    text.Reset("ab\r\ncd");
    // The CR is at 2 and the LF at 3. A step from either side of the break lands beyond both, and
    // steps at the two ends of the text stay where they are.
    EXPECT_EQ(text.Next(2), 4u);
    EXPECT_EQ(text.Previous(4), 2u);
    EXPECT_EQ(text.Next(6), 6u);
    EXPECT_EQ(text.Previous(0), 0u);
    EXPECT_EQ(text.Valid(3), 4u) << "inside the break moves after it";
    EXPECT_EQ(text.Valid(99), 6u);
}

TEST(LineText, ReplaceTellsWhichLinesItReplaced) {
    const struct {
        const char* before;
        std::size_t from, to;
        const char* bytes;
        const char* after;
        LineText::Change change;
    } cases[] = {
        {"ab\r\ncd", 5, 5, "x", "ab\r\ncxd", {1, 1, 1}},
        {"ab\r\ncd", 1, 1, "\r\n", "a\r\nb\r\ncd", {0, 1, 2}},
        {"ab\r\ncd\r\nef", 2, 6, "", "ab\r\nef", {0, 2, 1}},
        {"a\r", 2, 2, "\nb", "a\r\nb", {0, 1, 2}},
        {"a\nb", 1, 1, "\r", "a\r\nb", {0, 1, 2}},
        {"ab\r\ncd\r\nef", 7, 7, "x", "ab\r\ncd\rx\nef", {1, 2, 1}},
    };
    for (const auto& c : cases) {
        LineText text;
        text.Reset(c.before);
        const LineText::Change change = text.Replace(c.from, c.to, c.bytes);
        expectLines(text, c.after);
        EXPECT_EQ(change.first, c.change.first) << c.after;
        EXPECT_EQ(change.removed, c.change.removed) << c.after;
        EXPECT_EQ(change.added, c.change.added) << c.after;
    }
}

// Random edits with many line breaks, against the plain reading: mostly near the last one, as
// typing goes, now and then anywhere, and now and then read in one piece or made ready for an
// edit elsewhere.
TEST(LineText, KeepsItsLinesThroughRandomEdits) {
    // The fixed seed gives the same edits on each run, so a failure can be repeated.
    std::mt19937 random(7);
    const char alphabet[] = {'\r', '\n', 'a', 'b'};
    std::string bytes;
    LineText text;
    std::size_t last = 0;
    for (int step = 0; step < 3000; ++step) {
        if (random() % 50 == 0) {
            ASSERT_EQ(text.Bytes(), bytes);
        }
        // This must leave the content as it was; the comparison after the next edit would show a
        // difference.
        if (random() % 50 == 0) text.PrepareEditAt(random() % (bytes.size() + 1));
        const std::size_t near = std::min(bytes.size(), last + random() % 3);
        // Both ends are clamped to the size. An edit may start at the very end, and it removes at
        // most three bytes.
        const std::size_t from = random() % 4 == 0 ? random() % (bytes.size() + 1) : near;
        const std::size_t to = std::min(bytes.size(), from + random() % 4);
        std::string inserted(random() % 4, 'a');
        for (char& c : inserted) c = alphabet[random() % 4];
        const LineText::Change change = text.Replace(from, to, inserted);
        bytes.replace(from, to - from, inserted);
        // The end of the inserted bytes is where typing would go on, so the next edit usually
        // starts there or up to two bytes later.
        last = from + inserted.size();
        EXPECT_EQ(change.from, from);
        EXPECT_EQ(change.removedBytes, to - from);
        EXPECT_EQ(change.addedBytes, inserted.size());
        expectLines(text, bytes);
        const std::size_t at = random() % (bytes.size() + 1);
        // The range may come in two pieces when it lies across the gap. Only the two joined in
        // order have to equal the tail of the string.
        const LineText::Pieces pieces = text.Range(at, bytes.size());
        ASSERT_EQ(std::string(pieces.first) + std::string(pieces.second), bytes.substr(at));
        // Stops at the first bad edit; otherwise each later step would report the same damage
        // again.
        if (HasFailure()) return;
    }
}

}  // namespace
