#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>
#include <random>

#include "platform/AnsiText.h"
#include "platform/TMemo.h"
#include "tests/platform/GuiTestHelpers.h"

namespace {

class Memo : public testing::Test {
  protected:
    void SetUp() override {
        memo = new TMemo(&form);
        memo->SetBounds(0, 0, 300, 200);
        memo->OnChange = [this](TObject* sender) {
            EXPECT_EQ(sender, memo);
            textsSeen.push_back(memo->Text());
        };
        form.Show();
        memo->SetFocus();
    }
    QPlainTextEdit* editor() { return memo->Editor(); }

    HostForm form;
    TMemo* memo = nullptr;
    std::vector<std::string> textsSeen;  // the text at each OnChange
};

TEST_F(Memo, SettingAnotherTextRunsOnChangeOnceBeforeReturning) {
    memo->SetText("one\r\ntwo");
    ASSERT_EQ(textsSeen.size(), 1u);
    EXPECT_EQ(textsSeen[0], "one\r\ntwo");
    EXPECT_EQ(editor()->document()->blockCount(), 2);

    memo->SetText("one\r\ntwo");
    EXPECT_EQ(textsSeen.size(), 1u) << "the same text runs nothing";
}

TEST_F(Memo, ClearingAndSwitchingReadOnlyRunNothing) {
    memo->SetText("kept");
    textsSeen.clear();
    memo->SetReadOnly(true);
    EXPECT_TRUE(memo->ReadOnly());
    memo->SetReadOnly(false);
    EXPECT_EQ(memo->Text(), "kept");
    memo->Clear();
    EXPECT_EQ(memo->Text(), "");
    EXPECT_TRUE(textsSeen.empty());
}

TEST_F(Memo, EveryUserEditRunsOnChangeOnce) {
    const struct {
        const char* name;
        std::function<void(QPlainTextEdit*)> edit;
        std::string after;
    } edits[] = {
        {"typing", [](QPlainTextEdit* e) { QTest::keyClick(e, Qt::Key_X); }, "abcx"},
        {"deleting", [](QPlainTextEdit* e) { QTest::keyClick(e, Qt::Key_Backspace); }, "ab"},
        {"Enter", [](QPlainTextEdit* e) { QTest::keyClick(e, Qt::Key_Return); }, "abc\r\n"},
        {"pasting",
         [](QPlainTextEdit* e) {
             QApplication::clipboard()->setText("p\nq");
             QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
         },
         "abcp\r\nq"},
        {"cutting",
         [](QPlainTextEdit* e) {
             e->selectAll();
             QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
         },
         ""},
        {"typing over a selection",
         [](QPlainTextEdit* e) {
             e->selectAll();
             QTest::keyClick(e, Qt::Key_Z);
         },
         "z"},
    };
    for (const auto& edit : edits) {
        memo->SetText("abc");
        editor()->moveCursor(QTextCursor::End);
        textsSeen.clear();
        edit.edit(editor());
        ASSERT_EQ(textsSeen.size(), 1u) << edit.name;
        EXPECT_EQ(textsSeen[0], edit.after) << edit.name;
    }
}

TEST_F(Memo, UndoIsAnEditToo) {
    memo->SetText("abc");
    editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(), "de");
    textsSeen.clear();
    QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(textsSeen.size(), 1u);
    EXPECT_NE(textsSeen[0], "abcde");
}

TEST_F(Memo, AReadOnlyPaneTakesNoTyping) {
    memo->SetText("fixed");
    memo->SetReadOnly(true);
    textsSeen.clear();
    QTest::keyClicks(editor(), "zz");
    EXPECT_EQ(memo->Text(), "fixed");
    EXPECT_TRUE(textsSeen.empty());
}

TEST_F(Memo, EveryByteSurvivesBeingShown) {
    const std::string texts[] = {AllBytes(),
                                 "no\xA0"
                                 "break",
                                 "a\r\nb\rc\nd\r\n\r\n",
                                 std::string("nul\0inside", 10),
                                 "\r\n",
                                 "\xA0"};
    for (const std::string& text : texts) {
        memo->SetText(text);
        EXPECT_EQ(memo->Text(), text);
    }
}

TEST_F(Memo, TypedCharactersBecomeCodePageBytes) {
    memo->SetText("");
    TypeText(editor(), QString::fromUtf8("\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5\xF0\x9F\x99\x82"));
    EXPECT_EQ(memo->Text(), "\xE9\x80??");
}

// What converting the whole pane gives, the way the pane was read before it kept its bytes.
std::string WholePane(QPlainTextEdit* editor) {
    return PaneTextToAnsi(editor->document()->toRawText());
}

TEST_F(Memo, EveryEditKeepsTheBytesTheWholePaneWouldGive) {
    // Pieces to insert: line breaks, the stand-ins, characters outside the code page (one
    // beyond U+FFFF), a line separator, and text that spans lines.
    const QString pieces[] = {"a",
                              "xyz",
                              "\n",
                              QString(QChar(0x2029)),
                              "p\nq\n\nr",
                              QString(QChar(0x2400)),
                              QString(QChar(0x240A)),
                              QString(QChar(0x240D)),
                              QString::fromUtf8("\xE6\x97\xA5"),
                              QString::fromUtf8("\xF0\x9F\x99\x82"),
                              QString(QChar(0x2028)),
                              QString::fromUtf8("\xC3\xA9\xE2\x82\xAC"),
                              QString(QChar(0x0080)),
                              "\t\xA0",
                              QString::fromUtf8("a\xE6\x97\xA5\nb")};
    const std::string starts[] = {"", "one\r\ntwo\r\n\r\nthree", std::string("n\0l\rlone\ncr", 11)};
    std::mt19937 random(20261222);
    for (const std::string& start : starts) {
        memo->SetText(start);
        for (int step = 0; step < 400; ++step) {
            QTextDocument* document = editor()->document();
            const int length = document->characterCount() - 1;
            std::uniform_int_distribution<int> anywhere(0, length);
            const int from = anywhere(random);
            const int to = std::min(length, from + static_cast<int>(random() % 6));
            QTextCursor cursor = editor()->textCursor();
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            editor()->setTextCursor(cursor);
            textsSeen.clear();
            const QString& piece = pieces[random() % std::size(pieces)];
            switch (random() % 8) {
                case 0:
                    QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
                    break;
                case 1:
                    QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                    break;
                case 2:
                    QTest::keyClick(editor(), Qt::Key_Backspace);
                    break;
                case 3:
                    QTest::keyClick(editor(), Qt::Key_Delete);
                    break;
                case 4:
                    QApplication::clipboard()->setText(piece);
                    QTest::keyClick(editor(), Qt::Key_V, Qt::ControlModifier);
                    break;
                case 5:
                    TypeText(editor(), piece.left(piece[0].isHighSurrogate() ? 2 : 1));
                    break;
                default:
                    cursor.insertText(piece);
                    break;
            }
            ASSERT_EQ(memo->Text(), WholePane(editor())) << "step " << step;
            ASSERT_EQ(AnsiToPaneText(memo->Text()),
                      document->toRawText().replace(QChar(0x2029), QChar(u'\n')))
                << "the pane shows what it keeps, step " << step;
            ASSERT_LE(textsSeen.size(), 1u);
            if (!textsSeen.empty()) {
                ASSERT_EQ(textsSeen[0], memo->Text());
            }
        }
    }
}

TEST_F(Memo, TypingAnUnkeptCharacterKeepsTheCursorAfterIt) {
    memo->SetText("ab\r\ncd");
    QTextCursor cursor = editor()->textCursor();
    cursor.setPosition(1);
    editor()->setTextCursor(cursor);
    TypeText(editor(), QString::fromUtf8("\xF0\x9F\x99\x82\xE6\x97\xA5"));
    EXPECT_EQ(memo->Text(), "a??b\r\ncd");
    EXPECT_EQ(editor()->document()->toRawText(), QString("a??b") + QChar(0x2029) + "cd");
    EXPECT_EQ(editor()->textCursor().position(), 3);
    QApplication::clipboard()->setText(QString("x") + QChar(0x2028) + "y");
    QTest::keyClick(editor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(memo->Text(), "a??x\r\nyb\r\ncd");
    EXPECT_EQ(editor()->document()->blockCount(), 3) << "a line separator shows as a line break";
    EXPECT_EQ(editor()->textCursor().position(), 6);
}

TEST_F(Memo, ThePaneTakesTheWindowsFontUnshaped) {
    form.SetFont({"DejaVu Sans"}, 17);
    EXPECT_EQ(editor()->font().pixelSize(), 17);
    EXPECT_TRUE(editor()->font().styleStrategy() & QFont::PreferNoShaping);
}

TEST_F(Memo, LongLinesKeepTheirLayout) {
    memo->SetText("short\r\n" + std::string(20000, 'w') + "\r\nshort");
    const QTextBlock first = editor()->document()->firstBlock();
    EXPECT_FALSE(first.layout()->cacheEnabled());
    EXPECT_TRUE(first.next().layout()->cacheEnabled());
    QTextCursor cursor(editor()->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString(5000, QChar(u'v')));
    EXPECT_TRUE(editor()->document()->lastBlock().layout()->cacheEnabled()) << "grown by an edit";
}

}  // namespace
