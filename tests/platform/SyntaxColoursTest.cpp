/*
 * Checks the colours that SyntaxColours derives from a palette, and then that a pane draws them.
 * The palettes are built by hand, so the outcome does not hang on the desktop's theme alone.
 * Ordinary ones must give readable and distinct tints, high-contrast ones just the text colour.
 * The drawing is judged from the pixels of a grabbed view.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <set>

#include "platform/SyntaxColours.h"
#include "platform/TMemo.h"
#include "tests/platform/GuiTestHelpers.h"

using namespace Quillmere;

namespace {

// Window and button roles get the same pair as text and base, so the palette is consistent
// whichever of them is read.
QPalette paletteOf(QColor text, QColor base, QColor highlight, QColor highlightedText) {
    QPalette palette;
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Window, base);
    palette.setColor(QPalette::Button, base);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, highlightedText);
    return palette;
}

TEST(SyntaxColours, QuietTintsThatReadWellOnLightAndDarkBases) {
    const QPalette palettes[] = {QApplication::palette(),
                                 paletteOf(Qt::black, Qt::white, "#308cc6", Qt::white),
                                 paletteOf("#e0e0e0", "#232629", "#3daee9", Qt::white),
                                 paletteOf("#202020", "#fdf6e3", "#268bd2", Qt::white)};
    for (const QPalette& palette : palettes) {
        const SyntaxColours colours(palette);
        // Stops here on failure, as without colouring the checks below would compare the text
        // colour with itself.
        ASSERT_TRUE(colours.Colouring()) << palette.color(QPalette::Base).name().toStdString();
        EXPECT_EQ(colours.Of(TextKind::Plain), palette.color(QPalette::Text));
        std::set<QRgb> distinct;
        // Starts at 1 to leave out the plain kind, which has the text colour, and so TextKindCount
        // - 1 colours are expected.
        for (std::size_t kind = 1; kind < TextKindCount; ++kind) {
            const QColor colour = colours.Of(static_cast<TextKind>(kind));
            EXPECT_GE(ContrastRatio(colour, palette.color(QPalette::Base)), 4.5) << kind;
            distinct.insert(colour.rgb());
        }
        EXPECT_EQ(distinct.size(), TextKindCount - 1) << "each kind a colour of its own";
    }
}

TEST(SyntaxColours, NoneForAPaletteThatAsksForHighContrast) {
    // The second has the same black on white as a palette above that does get tints; only its
    // highlight differs.
    const QPalette palettes[] = {paletteOf(Qt::white, Qt::black, "#1aebff", Qt::black),
                                 paletteOf(Qt::black, Qt::white, "#000080", Qt::white),
                                 paletteOf(Qt::yellow, Qt::black, Qt::white, Qt::black)};
    for (const QPalette& palette : palettes) {
        const SyntaxColours colours(palette);
        EXPECT_FALSE(colours.Colouring());
        for (std::size_t kind = 0; kind < TextKindCount; ++kind) {
            EXPECT_EQ(colours.Of(static_cast<TextKind>(kind)), palette.color(QPalette::Text));
        }
    }
}

// The colours drawn in the pane's view, told apart from greys (black and white included).
std::set<QRgb> huesDrawn(TextPane* pane) {
    const QImage drawn = pane->viewport()->grab().toImage();
    std::set<QRgb> hues;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            // A grey has saturation 0, and the threshold also passes over faintly tinted pixels.
            // The mask drops the alpha.
            if (pixel.hsvSaturation() > 60) hues.insert(pixel.rgb() & 0xffffff);
        }
    }
    return hues;
}

TEST(SyntaxColours, ThePaneDrawsThemAndOnlyThem) {
    HostForm form;
    TMemo memo(&form);
    memo.SetBounds(0, 0, 300, 200);
    form.Show();
    const std::string text = "NewThing Object;\r\nPlayer 4;\r\nEndThing;";
    memo.SetText(text);
    TextPane* pane = memo.Editor();
    // Has to hold first, or the empty results below would prove nothing.
    EXPECT_FALSE(huesDrawn(pane).empty());
    pane->SetSyntaxColouring(false);
    EXPECT_TRUE(huesDrawn(pane).empty());
    pane->SetSyntaxColouring(true);
    // Colouring is still switched on here, so it is the new palette alone that must take the hues
    // away.
    pane->setPalette(paletteOf(Qt::white, Qt::black, "#1aebff", Qt::black));
    EXPECT_TRUE(huesDrawn(pane).empty()) << "none in high contrast";
    EXPECT_EQ(memo.Text(), text);
}

}  // namespace
