#include <gtest/gtest.h>

#include <random>

#include "platform/AnsiText.h"
#include "tests/platform/GuiTestHelpers.h"

using namespace Quillmere;

namespace {

// Going through all 256 values also proves that no two bytes share a character: if they did, the
// way back could return only one of them and the other would fail.
TEST(AnsiText, EveryByteBecomesOneCharacterAndComesBack) {
    for (int value = 0; value < 256; ++value) {
        const std::string byte(1, static_cast<char>(value));
        const QString shown = AnsiToQString(byte);
        ASSERT_EQ(shown.size(), 1) << value;
        EXPECT_EQ(QStringToAnsi(shown), byte) << value;
    }
}

// The five gaps 0x81, 0x8D, 0x8F, 0x90 and 0x9D become the C1 character of the same number. NUL
// becomes U+2400, a visible symbol.
TEST(AnsiText, MapsTheCodePageAndItsGaps) {
    const struct {
        unsigned char byte;
        char16_t character;
    } cases[] = {{0x00, 0x2400}, {0x41, 0x0041}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160},
                 {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019}, {0x9D, 0x009D},
                 {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}};
    for (const auto& c : cases) {
        EXPECT_EQ(AnsiToQString(std::string(1, static_cast<char>(c.byte)))[0].unicode(),
                  c.character)
            << int(c.byte);
    }
}

TEST(AnsiText, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(QStringToAnsi(QString::fromUtf8("a\xE6\x97\xA5z")), "a?z");
    // A character beyond U+FFFF is one '?', not one per UTF-16 half.
    EXPECT_EQ(QStringToAnsi(QString::fromUtf8("\xF0\x9F\x99\x82")), "?");
    // C1 characters other than the five gaps have their own bytes elsewhere in the code page.
    EXPECT_EQ(QStringToAnsi(QString(QChar(0x0080))), "?");
    // Byte 0x80 belongs to U+20AC, which is why U+0080 above finds no byte of its own.
    EXPECT_EQ(QStringToAnsi(QString(QChar(0x20AC))), "\x80");
}

TEST(AnsiText, PaneTextShowsLineBreaksAndKeepsLoneOnes) {
    EXPECT_EQ(AnsiToPaneText("a\r\nb"), QString("a\nb"));
    // A CR or LF outside a pair shows as the symbol U+240D or U+240A, so it stays distinct from a
    // real line break and can be restored exactly.
    EXPECT_EQ(AnsiToPaneText("a\rb\nc"), QString::fromUtf16(u"a\u240Db\u240Ac"));
    EXPECT_EQ(PaneTextToAnsi(QString::fromUtf16(u"a\u2029b\u2028c\nd")), "a\r\nb\r\nc\r\nd");
    const std::string tricky =
        "\r\r\n\n\r\n\x00\xA0"
        "end\r";
    EXPECT_EQ(PaneTextToAnsi(AnsiToPaneText(tricky)), tricky);
    EXPECT_EQ(PaneTextToAnsi(AnsiToPaneText(AllBytes())), AllBytes());
}

TEST(AnsiText, FileNamesAreShownInTheCodePageOnOneLine) {
    EXPECT_EQ(FileNameToAnsi("caf\xC3\xA9.tng"), "caf\xE9.tng");
    // The literal is split after \x85 because the c that follows would otherwise count as a third
    // hex digit. The bytes C2 85 are one control character, U+0085, and it is escaped as its two
    // UTF-8 bytes.
    EXPECT_EQ(FileNameToAnsi("a\nb\x1b\xC2\x85"
                             "c\t.tng"),
              "a\\nb\\x1b\\xc2\\x85c\\t.tng");
    EXPECT_EQ(FileNameShown("a\nb\xE2\x80\xA8.tng"), QStringLiteral("a\\nb\\xe2\\x80\\xa8.tng"));
}

// The window title shows a name as tngtool's messages do (the names of tngtool's names test).
TEST(AnsiText, TheTitleShowsANameAsTngtoolDoes) {
    const struct {
        std::string name;
        std::string shown;  // UTF-8
    } cases[] = {
        {"new\nline.tng", "new\\nline.tng"},
        {"esc\x1B[31m.tng", "esc\\x1b[31m.tng"},
        {"caf\xE9.tng", "caf\\xe9.tng"},
        {"c1\xC2\x85.tng", "c1\\xc2\\x85.tng"},
        {"back\\slash.tng", "back\\slash.tng"},
        {"back\\slash\xE9.tng", "back\\\\slash\\xe9.tng"},
        {"caf\xC3\xA9.tng", "caf\xC3\xA9.tng"},
        {"\xD0\x9F\xF0\x9F\x97\xBA.tng", "\xD0\x9F\xF0\x9F\x97\xBA.tng"},
        {"bidi \xE2\x80\xAEgnt.tng", "bidi \\xe2\\x80\\xaegnt.tng"},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(FileNameShown(name).toStdString(), shown) << shown;
}

// Long texts go through the block-wise paths: each must agree with converting one byte or
// character at a time, wherever the special ones fall.
TEST(AnsiText, LongTextsConvertAsTheirPiecesDo) {
    // The fixed seed gives the same texts on each run, so the round number in a failure message is
    // enough to find the text again.
    std::mt19937 random(7);
    const char specials[] = {'\0', '\r', '\n', '\t', '\x80', '\x9F', '\x1F', '\xA0', '\xFF'};
    for (int round = 0; round < 200; ++round) {
        std::string bytes(1 + random() % 300, 'a');
        for (char& byte : bytes) {
            // About 6 bytes in 100 are special and the others lie between 0x20 and 0x7F, which
            // leaves plain runs of varying length between the special ones.
            const unsigned draw = random() % 100;
            byte = draw < 6 ? specials[random() % std::size(specials)]
                            : static_cast<char>(0x20 + random() % 0x60);
        }
        QString oneByOne;
        for (char byte : bytes) oneByOne += AnsiToQString(std::string(1, byte));
        ASSERT_EQ(AnsiToQString(bytes), oneByOne) << round;
        ASSERT_EQ(QStringToAnsi(oneByOne), bytes) << round;
        const QString pane = AnsiToPaneText(bytes);
        ASSERT_EQ(PaneTextToAnsi(pane), bytes) << round;
        QString paneByHand;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Only a CR directly before an LF forms a pair, and the extra step skips that LF. A CR
            // in the last place has no partner and takes the single-byte path.
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                paneByHand += u'\n';
                ++i;
            } else {
                paneByHand += AnsiToPaneText(std::string(1, bytes[i]));
            }
        }
        ASSERT_EQ(pane, paneByHand) << round;
    }
    // Characters outside the code page and separators among long plain runs.
    const QString odd[] = {QString::fromUtf8("\xE6\x97\xA5"),
                           QString::fromUtf8("\xF0\x9F\x99\x82"),
                           QString(QChar(0x2029)),
                           QString(QChar(0x2028)),
                           QString(QChar(0x0100)),
                           QString(QChar(0x0080)),
                           QString(QChar(0x20AC))};
    // Runs parallel to the array above, so both need the same order and length. U+0100 and U+0080
    // give '?', and both separators give CR LF.
    const std::string oddBytes[] = {"?", "?", "\r\n", "\r\n", "?", "?", "\x80"};
    for (int round = 0; round < 100; ++round) {
        QString text;
        std::string expected;
        while (text.size() < 200) {
            // With 7 odd texts the draw is from 0 to 27, so about one in four picks an odd text
            // and the others append 0 to 19 plain letters.
            const std::size_t pick = random() % (std::size(odd) * 4);
            if (pick < std::size(odd)) {
                text += odd[pick];
                expected += oddBytes[pick];
            } else {
                const int length = static_cast<int>(random() % 20);
                text += QString(length, QChar(u'k'));
                expected += std::string(static_cast<std::size_t>(length), 'k');
            }
        }
        ASSERT_EQ(PaneTextToAnsi(text), expected) << round;
    }
}

}  // namespace
