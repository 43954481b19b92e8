/*
 * Puts a TextLayout through random small edits and compares it after each one with slower ways to
 * the same result. The text is changed first and the layout told of it, then positions, skips and
 * the widest line are checked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <random>
#include <string>

#include "platform/TextLayout.h"

using namespace Quillmere;

namespace {

// Long lines with tabs, edited near and far from the last edit: every x and every width the
// layout gives from its checkpoints is the one measured from the line's start, or afresh.
TEST(TextLayout, MeasuresFromCheckpointsAsFromTheLineStart) {
    LineText text;
    TextLayout layout(text);
    layout.SetFont(QApplication::font());
    // The fixed seed gives the same edits on every run, so a failing step can be repeated.
    std::mt19937 random(5);
    std::string line;
    for (int i = 0; i < 3000; ++i) line += i % 97 == 0 ? "\t" : "word ";
    text.Reset(line + "\r\n" + line);
    layout.MeasureAllLines();
    const char alphabet[] = {'a', '\t', 'W', ' '};
    std::size_t last = text.Size();
    for (int step = 0; step < 300; ++step) {
        const std::size_t size = text.Size();
        // One edit in three falls anywhere, the others up to two bytes before the end of the last
        // one; the inner min keeps that from going below 0.
        const std::size_t from =
            random() % 3 == 0 ? random() % (size + 1)
                              : std::min(size, last - std::min<std::size_t>(last, random() % 3));
        const std::size_t to = text.Valid(std::min(size, from + random() % 3));
        const std::size_t at = text.Valid(from);
        std::string inserted(random() % 3, 'a');
        for (char& c : inserted) c = alphabet[random() % 4];
        // Valid() may have moved either end, so max keeps the range from running backwards.
        layout.Replaced(text.Replace(at, std::max(at, to), inserted));
        last = at + inserted.size();
        for (const std::size_t probe : {last, std::size_t(random() % (text.Size() + 1))}) {
            const std::size_t position = text.Valid(probe);
            const std::size_t start = text.LineStart(text.LineOf(position));
            ASSERT_EQ(layout.X64Of(position), layout.Extent(start, position, 0)) << step;
            const std::size_t lineIndex = text.LineOf(position);
            const std::int64_t limit = layout.Extent(start, position, 0) + 100;
            std::int64_t x = 0;
            std::int64_t plainX = 0;
            ASSERT_EQ(layout.SkipInLine(lineIndex, x, limit),
                      layout.Skip(start, text.LineEnd(lineIndex), plainX, limit))
                << step;
            ASSERT_EQ(x, plainX) << step;
        }
        TextLayout fresh(text);
        fresh.SetFont(QApplication::font());
        fresh.MeasureAllLines();
        // An edit may shorten the widest line, and the width must then shrink as well.
        ASSERT_EQ(layout.Widest(), fresh.Widest()) << "as measured afresh, step " << step;
    }
}

}  // namespace
