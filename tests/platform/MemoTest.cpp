#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <random>

#include "platform/AnsiText.h"
#include "platform/TMemo.h"
#include "tests/platform/GuiTestHelpers.h"

using namespace Quillmere;

namespace {

class Memo : public testing::Test {
  protected:
    void SetUp() override {
        memo = new TMemo(&form);
        memo->SetBounds(0, 0, 300, 200);
        memo->OnChange = [this](TObject* sender) {
            EXPECT_EQ(sender, memo);
            textsSeen.emplace_back(memo->Text());
        };
        form.Show();
        memo->SetFocus();
    }
    TextPane* editor() { return memo->Editor(); }

    HostForm form;
    TMemo* memo = nullptr;
    std::vector<std::string> textsSeen;  // the text at each OnChange
};

TEST_F(Memo, SettingAnotherTextRunsOnChangeOnceBeforeReturning) {
    memo->SetText("one\r\ntwo");
    // The handler has already run when SetText returns, so no event loop is needed before this
    // check.
    ASSERT_EQ(textsSeen.size(), 1u);
    EXPECT_EQ(textsSeen[0], "one\r\ntwo");
    EXPECT_EQ(editor()->LineCount(), 2u);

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
    // Clear did change the text, but unlike SetText it does not report that through OnChange.
    EXPECT_TRUE(textsSeen.empty());
}

TEST_F(Memo, EveryUserEditRunsOnChangeOnce) {
    // `after` is the text seen by OnChange itself, so each edit must be complete before the event
    // runs. Line breaks come out as CR LF, whether from Enter or from a pasted LF.
    const struct {
        const char* name;
        std::function<void(TextPane*)> edit;
        std::string after;
    } edits[] = {
        {"typing", [](TextPane* e) { QTest::keyClick(e, Qt::Key_X); }, "abcx"},
        {"deleting", [](TextPane* e) { QTest::keyClick(e, Qt::Key_Backspace); }, "ab"},
        {"Enter", [](TextPane* e) { QTest::keyClick(e, Qt::Key_Return); }, "abc\r\n"},
        {"pasting",
         [](TextPane* e) {
             QApplication::clipboard()->setText("p\nq");
             QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
         },
         "abcp\r\nq"},
        {"cutting",
         [](TextPane* e) {
             e->SelectAll();
             QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
         },
         ""},
        {"typing over a selection",
         [](TextPane* e) {
             e->SelectAll();
             QTest::keyClick(e, Qt::Key_Z);
         },
         "z"},
    };
    for (const auto& edit : edits) {
        memo->SetText("abc");
        editor()->MoveToEnd();
        // SetText above runs OnChange too, so its entry is dropped before the edit is counted.
        textsSeen.clear();
        edit.edit(editor());
        ASSERT_EQ(textsSeen.size(), 1u) << edit.name;
        EXPECT_EQ(textsSeen[0], edit.after) << edit.name;
    }
}

TEST_F(Memo, UndoIsAnEditToo) {
    memo->SetText("abc");
    editor()->MoveToEnd();
    QTest::keyClicks(editor(), "de");
    textsSeen.clear();
    QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(textsSeen.size(), 1u);
    // Tests only that something was taken back, leaving open whether "d" and "e" are one step or
    // two.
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
    // Covers every byte value, a no-break space, line breaks of each kind and a NUL. The string
    // with the NUL is given its length of 10, since it would otherwise end after "nul". The
    // literal with A0 is split because the "b" of "break" would be read as part of the hex escape.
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

TEST_F(Memo, TextAnInputMethodCommitsIsTyped) {
    memo->SetText("ab");
    editor()->SetSelection(1, 1);
    textsSeen.clear();
    QInputMethodEvent composing("^", {});  // a dead key: shown, not yet typed
    QApplication::sendEvent(editor(), &composing);
    // Text still being composed belongs neither to the memo's text nor to its changes; only the
    // commit string does.
    EXPECT_EQ(memo->Text(), "ab");
    EXPECT_TRUE(textsSeen.empty());
    QInputMethodEvent composed;  // then e
    composed.setCommitString(QString::fromUtf8("\xC3\xAA"));
    QApplication::sendEvent(editor(), &composed);
    // The committed letter, C3 AA in UTF-8, goes in at offset 1 as the one byte EA.
    EXPECT_EQ(memo->Text(),
              "a\xEA"
              "b");
    EXPECT_EQ(textsSeen.size(), 1u);
}

TEST_F(Memo, TypedCharactersBecomeCodePageBytes) {
    memo->SetText("");
    TypeText(editor(), QString::fromUtf8("\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5\xF0\x9F\x99\x82"));
    // The first letter becomes E9 and the euro sign 80. The last two characters have no byte in
    // the code page and become one question mark each, even the one that takes two UTF-16 units.
    EXPECT_EQ(memo->Text(), "\xE9\x80??");
}

// What the pane shows, line after line, joined by '\n'.
QString Shown(const TextPane* pane) {
    QStringList lines;
    for (std::size_t line = 0; line < pane->LineCount(); ++line) lines << pane->ShownLine(line);
    return lines.join(u'\n');
}

// True only for the position between a CR and its LF: in "a\r\nb" that is 2. The start and the end
// of the text never count, so any position up to the size may be passed.
bool InsideALineBreak(const std::string& bytes, std::size_t position) {
    return position > 0 && position < bytes.size() && bytes[position - 1] == '\r' &&
           bytes[position] == '\n';
}

// Random edits, checked against the same edits made on plain bytes: what each keeps, what the
// pane shows of it, that each change comes as a splice of the text before it, and that undo and
// redo give back exactly the texts before and after.
TEST_F(Memo, EveryEditKeepsExactlyItsBytes) {
    std::string spliced;  // the text as the reported changes make it
    memo->OnChange = [this, &spliced](TObject*) {
        const TextPane::Change& change = memo->LastChange();
        if (change.whole) {
            spliced = std::string(memo->Text());
        } else {
            spliced.replace(change.from, change.removed,
                            memo->Editor()->Text().Copy(change.from, change.from + change.added));
        }
        textsSeen.emplace_back(memo->Text());
    };
    // Pieces to insert: line breaks of every kind, the stand-ins, characters outside the code
    // page (one beyond U+FFFF), a line separator, and text that spans lines.
    const QString pieces[] = {"a",
                              "xyz",
                              "\n",
                              "\r\n",
                              "\r",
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
    // What the pane keeps of a typed or pasted piece.
    const auto keptForm = [](QString piece) {
        piece.replace("\r\n", "\n").replace(u'\r', u'\n');
        return PaneTextToAnsi(piece.replace(QChar(0x240A), u'\n').replace(QChar(0x240D), u'\n'));
    };
    const auto previous = [](const std::string& bytes, std::size_t at) -> std::size_t {
        if (at >= 2 && bytes.compare(at - 2, 2, "\r\n") == 0) return at - 2;
        return at == 0 ? 0 : at - 1;
    };
    const auto next = [](const std::string& bytes, std::size_t at) -> std::size_t {
        if (bytes.compare(at, 2, "\r\n") == 0) return at + 2;
        return std::min(bytes.size(), at + 1);
    };
    const std::string starts[] = {"", "one\r\ntwo\r\n\r\nthree", std::string("n\0l\rlone\ncr", 11)};
    std::mt19937 random(20261222);
    for (const std::string& start : starts) {
        memo->SetText(start);
        std::vector<std::string> undone{};  // the texts undo gives back, latest last
        std::vector<std::string> redone{};
        for (int step = 0; step < 600; ++step) {
            const std::string before(memo->Text());
            std::uniform_int_distribution<std::size_t> anywhere(0, before.size());
            std::size_t from = anywhere(random);
            std::size_t to = std::min(before.size(), from + random() % 6);
            if (InsideALineBreak(before, from)) ++from;
            if (InsideALineBreak(before, to) || to < from) to = std::max(from, to + 1);
            // Typing or erasing on where the last step left the cursor may join that step
            // (tested on its own); here every edit is a step of its own.
            if (from == to && from == editor()->CursorPosition()) continue;
            editor()->SetSelection(from, to);
            ASSERT_EQ(editor()->AnchorPosition(), from);
            ASSERT_EQ(editor()->CursorPosition(), to);
            textsSeen.clear();
            const QString& piece = pieces[random() % std::size(pieces)];
            std::string expected = before;
            bool recorded = true;  // an edit to undo
            bool edited = false;   // an undo or redo that ran
            switch (random() % 8) {
                case 0:
                    QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
                    recorded = false;
                    edited = !undone.empty();
                    if (edited) {
                        expected = undone.back();
                        undone.pop_back();
                        redone.push_back(before);
                    }
                    break;
                case 1:
                    QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                    recorded = false;
                    edited = !redone.empty();
                    if (edited) {
                        expected = redone.back();
                        redone.pop_back();
                        undone.push_back(before);
                    }
                    break;
                case 2:
                    QTest::keyClick(editor(), Qt::Key_Backspace);
                    if (from == to) from = previous(before, from);
                    expected.erase(from, to - from);
                    recorded = from != to;
                    break;
                case 3:
                    QTest::keyClick(editor(), Qt::Key_Delete);
                    if (from == to) to = next(before, to);
                    expected.erase(from, to - from);
                    recorded = from != to;
                    break;
                case 4:
                    QApplication::clipboard()->setText(piece);
                    QTest::keyClick(editor(), Qt::Key_V, Qt::ControlModifier);
                    expected.replace(from, to - from, keptForm(piece));
                    break;
                case 5: {
                    const QString typed = piece.left(piece[0].isHighSurrogate() ? 2 : 1);
                    TypeText(editor(), typed);
                    // A control character typed is not taken, a tab is.
                    recorded = QChar::isPrint(typed.toUcs4()[0]) || typed == "\t";
                    if (recorded) expected.replace(from, to - from, keptForm(typed));
                    break;
                }
                case 6:
                    QTest::keyClick(editor(), Qt::Key_Return);
                    expected.replace(from, to - from, "\r\n");
                    break;
                default:
                    editor()->Type(piece);
                    expected.replace(from, to - from, keptForm(piece));
                    break;
            }
            edited = edited || recorded;  // each edit runs OnChange once
            if (recorded) {
                undone.push_back(before);
                redone.clear();
            }
            const std::string kept(memo->Text());
            ASSERT_EQ(kept, expected) << "step " << step;
            ASSERT_EQ(spliced, expected) << "step " << step;
            ASSERT_EQ(Shown(editor()), AnsiToPaneText(kept))
                << "the pane shows what it keeps, step " << step;
            ASSERT_FALSE(InsideALineBreak(kept, editor()->CursorPosition())) << "step " << step;
            ASSERT_LE(editor()->CursorPosition(), kept.size());
            ASSERT_EQ(textsSeen.size(), edited ? 1u : 0u) << "step " << step;
            if (!textsSeen.empty()) {
                ASSERT_EQ(textsSeen[0], kept);
            }
        }
        const std::string last(memo->Text());
        while (editor()->CanUndo()) editor()->Undo();
        EXPECT_EQ(memo->Text(), undone.empty() ? last : undone.front());
        while (editor()->CanRedo()) editor()->Redo();
        EXPECT_EQ(memo->Text(), last);
    }
}

// Moves by key and mouse, at random, anywhere: the text stays as it was, and the cursor and the
// anchor stay within it and never inside a line break.
TEST_F(Memo, NoMoveLeavesTheText) {
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Left, {}},
        {Qt::Key_Right, {}},
        {Qt::Key_Up, {}},
        {Qt::Key_Down, {}},
        {Qt::Key_Home, {}},
        {Qt::Key_End, {}},
        {Qt::Key_PageUp, {}},
        {Qt::Key_PageDown, {}},
        {Qt::Key_Left, Qt::ControlModifier},
        {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_Up, Qt::ControlModifier},
        {Qt::Key_Down, Qt::ShiftModifier},
        {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_Home, Qt::ShiftModifier},
        {Qt::Key_A, Qt::ControlModifier},
        {Qt::Key_C, Qt::ControlModifier}};
    // An empty text, texts of little but line breaks, a mix with a NUL, a tab and double blanks,
    // and a line of 5000 characters that is far wider than the pane.
    const std::string texts[] = {"", "\r\n", "\r\n\r\n\r",
                                 std::string("a\r\n\tb\rc\nd\0e  f,g\r\n\r\n", 20),
                                 std::string(5000, 'w') + "\r\n" + std::string(30, '\t') + "x"};
    std::mt19937 random(7);
    QWidget* view = editor()->viewport();
    for (const std::string& text : texts) {
        memo->SetText(text);
        for (int step = 0; step < 500; ++step) {
            // Points run from -50 to 349 across and from -50 to 249 down, so some fall outside a
            // pane of 300 by 200 on every side.
            const QPoint anywhere(static_cast<int>(random() % 400) - 50,
                                  static_cast<int>(random() % 300) - 50);
            // A quarter of the steps are clicks, a quarter double clicks, and half are keys.
            switch (random() % 4) {
                case 0:
                    QTest::mouseClick(view, Qt::LeftButton, {}, anywhere);
                    break;
                case 1:
                    QTest::mouseDClick(view, Qt::LeftButton, {}, anywhere);
                    break;
                default: {
                    const auto& [key, modifiers] = keys[random() % std::size(keys)];
                    QTest::keyClick(editor(), key, modifiers);
                }
            }
            ASSERT_EQ(memo->Text(), text) << "step " << step;
            for (const std::size_t at : {editor()->CursorPosition(), editor()->AnchorPosition()}) {
                ASSERT_LE(at, text.size()) << "step " << step;
                ASSERT_FALSE(InsideALineBreak(text, at)) << "step " << step;
            }
        }
    }
}

TEST_F(Memo, TypingAnUnkeptCharacterKeepsTheCursorAfterIt) {
    memo->SetText("ab\r\ncd");
    editor()->SetSelection(1, 1);
    TypeText(editor(), QString::fromUtf8("\xF0\x9F\x99\x82\xE6\x97\xA5"));
    // Each of the two characters is kept as one question mark, so the cursor goes from 1 to 3.
    EXPECT_EQ(memo->Text(), "a??b\r\ncd");
    EXPECT_EQ(editor()->ShownLine(0), "a??b");
    EXPECT_EQ(editor()->CursorPosition(), 3u);
    QApplication::clipboard()->setText(QString("x") + QChar(0x2028) + "y");
    QTest::keyClick(editor(), Qt::Key_V, Qt::ControlModifier);
    // The line separator is kept as CR LF. The paste is therefore four bytes long and takes the
    // cursor from 3 to 7.
    EXPECT_EQ(memo->Text(), "a??x\r\nyb\r\ncd");
    EXPECT_EQ(editor()->LineCount(), 3u) << "a line separator shows as a line break";
    EXPECT_EQ(editor()->CursorPosition(), 7u);
}

// A typed stand-in is a line break of its own; a CR and an LF that meet are one.
TEST_F(Memo, StandInsThatMeetBecomeALineBreak) {
    memo->SetText("a\nb");  // a lone LF
    editor()->SetSelection(1, 1);
    TypeText(editor(), QString(QChar(0x240D)));
    EXPECT_EQ(memo->Text(), "a\r\n\nb");
    EXPECT_EQ(editor()->LineCount(), 2u);
    EXPECT_EQ(editor()->CursorPosition(), 3u) << "after the line break";
    memo->SetText("a\rX\nb");
    // Just after the X. Erasing it would leave the cursor at 2, between a CR and an LF that now
    // form one line break, so it moves on to 3.
    editor()->SetSelection(3, 3);
    QTest::keyClick(editor(), Qt::Key_Backspace);
    EXPECT_EQ(memo->Text(), "a\r\nb");
    EXPECT_EQ(editor()->LineCount(), 2u);
    EXPECT_EQ(editor()->CursorPosition(), 3u);
}

TEST_F(Memo, KeysMoveTheCursorByCharactersWordsAndLines) {
    const struct {
        std::size_t from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::size_t to;
    } moves[] = {
        {5, Qt::Key_Left, {}, 3},  // back over a line break at once
        {3, Qt::Key_Right, {}, 5},
        {7, Qt::Key_Up, {}, 2},  // to the same place on the line above
        {1, Qt::Key_Down, {}, 6},
        {9, Qt::Key_Up, {}, 3},  // clipped to a shorter line
        {6, Qt::Key_Home, {}, 5},
        {6, Qt::Key_End, {}, 9},
        {6, Qt::Key_End, Qt::ControlModifier, 17},
        {6, Qt::Key_Home, Qt::ControlModifier, 0},
        {11, Qt::Key_Right, Qt::ControlModifier, 13},  // to the next word
        {13, Qt::Key_Right, Qt::ControlModifier, 15},  // and over the blank
        {15, Qt::Key_Left, Qt::ControlModifier, 13},
        {11, Qt::Key_Left, Qt::ControlModifier, 9},  // to the end of the line above
    };
    // The lines start at offsets 0, 5 and 11, the line breaks take 3 to 4 and 9 to 10, and the
    // text ends at 17. From 9, column 4 of the second line, Up reaches only 3, the end of "abc".
    memo->SetText("abc\r\ndefg\r\nhi, jk");
    for (const auto& move : moves) {
        editor()->SetSelection(move.from, move.from);
        QTest::keyClick(editor(), move.key, move.modifiers);
        EXPECT_EQ(editor()->CursorPosition(), move.to) << move.from << " key " << move.key;
    }
    editor()->SetSelection(1, 1);
    QTest::keyClick(editor(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(editor(), Qt::Key_Right, Qt::ShiftModifier);
    // Down goes from 1 to 6 and Right to 7 while the anchor stays at 1. The line break inside the
    // selection is given as a single LF.
    EXPECT_EQ(editor()->SelectedText(), "bc\nde");
    QTest::keyClick(editor(), Qt::Key_Backspace, Qt::ControlModifier);
    // With a selection, Ctrl+Backspace erases just that and no further word: offsets 1 to 7 go and
    // "a" meets "fg".
    EXPECT_EQ(memo->Text(), "afg\r\nhi, jk");
}

TEST_F(Memo, TheMouseSelects) {
    memo->SetText("first line\r\nsecond");
    // The comma operator moves the cursor first and then reads where it is drawn.
    const QRect start = (editor()->SetSelection(0, 0), editor()->CursorRect());
    // The second line starts at 12, so 14 is just after "se" and 17 is one character before the
    // end of "second".
    editor()->SetSelection(14, 14);
    const QPoint second = editor()->CursorRect().center();
    editor()->SetSelection(17, 17);
    const QPoint nearSecondsEnd = editor()->CursorRect().center();
    QWidget* view = editor()->viewport();
    // One pixel to the right is still nearest to offset 0, so the selection starts there.
    QTest::mousePress(view, Qt::LeftButton, {}, start.center() + QPoint(1, 0));
    QTest::mouseMove(view, second);
    QTest::mouseRelease(view, Qt::LeftButton, {}, second);
    EXPECT_EQ(editor()->SelectedText(), "first line\nse");
    // A double click held and dragged selects whole words, up to the nearer end of the word.
    const QPoint inFirst = start.center() + QPoint(3, 0);
    QTest::mousePress(view, Qt::LeftButton, {}, inFirst);
    QTest::mouseRelease(view, Qt::LeftButton, {}, inFirst);
    // Sent by hand because the button has to stay down for the drag that follows, whereas
    // mouseDClick would release it.
    QMouseEvent twice(QEvent::MouseButtonDblClick, inFirst, view->mapToGlobal(inFirst),
                      Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(view, &twice);
    // For a move no button caused the event, but the left one is among those held, and that makes
    // it a drag.
    QMouseEvent dragged(QEvent::MouseMove, nearSecondsEnd, view->mapToGlobal(nearSecondsEnd),
                        Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(view, &dragged);
    QTest::mouseRelease(view, Qt::LeftButton, {}, nearSecondsEnd);
    // The drag ends before the "d" of "second", and the selection still runs to the end of that
    // word.
    EXPECT_EQ(editor()->SelectedText(), "first line\nsecond");
    QTest::mouseDClick(view, Qt::LeftButton, {}, start.center() + QPoint(3, 0));
    EXPECT_EQ(editor()->SelectedText(), "first");
    // Follows the double click at the same point at once, so it counts as the third of a series.
    QTest::mouseClick(view, Qt::LeftButton, {}, start.center() + QPoint(3, 0));
    EXPECT_EQ(editor()->SelectedText(), "first line\n")
        << "a third click selects the line and its line break";
}

TEST_F(Memo, ThePaneTakesTheWindowsFontUnshaped) {
    form.SetFont({"DejaVu Sans"}, 17);
    EXPECT_EQ(editor()->font().pixelSize(), 17);
    // Every character keeps its own advance: without shaping or kerning, neighbours don't change a
    // width.
    EXPECT_TRUE(editor()->font().styleStrategy() & QFont::PreferNoShaping);
    EXPECT_FALSE(editor()->font().kerning());
}

TEST_F(Memo, TabsStopEveryEightyPixels) {
    memo->SetText("a\tb\r\n\t\tc");
    const int left = (editor()->SetSelection(0, 0), editor()->CursorRect().x());
    editor()->SetSelection(2, 2);
    // The tab after "a" ends at the stop at 80, however wide the letter is.
    EXPECT_EQ(editor()->CursorRect().x(), left + 80);
    // The second line starts at 5, so 7 is after its two tabs, at 2 * 80 = 160 pixels.
    editor()->SetSelection(7, 7);
    EXPECT_EQ(editor()->CursorRect().x(), left + 160);
    const QPoint justPastTheTab(left + 81, editor()->CursorRect().center().y());
    QTest::mouseClick(editor()->viewport(), Qt::LeftButton, {}, justPastTheTab);
    // One pixel into the second tab is nearer to its start than to its end, so the cursor goes
    // between the tabs.
    EXPECT_EQ(editor()->CursorPosition(), 6u);
}

// Only the part of a line in view is drawn: the end of a very long line shows at once.
TEST_F(Memo, TheEndOfALongLineComesIntoView) {
    std::string line(2'000'000, 'w');
    line += "end";
    memo->SetText("short\r\n" + line);
    // 7 is the length of "short" with its CR LF, so this is the very end of the text.
    editor()->SetSelection(7 + line.size(), 7 + line.size());
    const QRect cursor = editor()->CursorRect();
    EXPECT_TRUE(editor()->viewport()->rect().contains(cursor.center()));
    EXPECT_GT(editor()->horizontalScrollBar()->value(), 1'000'000);
    // Forces the pane to paint with the view scrolled this far.
    const QImage drawn = editor()->viewport()->grab().toImage();
    EXPECT_FALSE(drawn.isNull());
}

// The commands of the pane's context menu, as it offers them when opened: text and whether
// each can be chosen.
std::vector<std::pair<QString, bool>> ContextMenu(TextPane* pane) {
    std::vector<std::pair<QString, bool>> commands;
    // Set before the request is sent, because the menu runs its own event loop inside that call.
    // The callback reads the menu there and closes it, which lets sendEvent return with `commands`
    // filled.
    QTimer::singleShot(0, pane, [&commands] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        for (const QAction* action : menu->actions()) {
            // Keeps the label before the tab and leaves out the shortcut that follows it.
            if (!action->isSeparator())
                commands.emplace_back(action->text().section(u'\t', 0, 0), action->isEnabled());
        }
        menu->close();
    });
    const QPoint inside(5, 5);
    QContextMenuEvent request(QContextMenuEvent::Mouse, inside,
                              pane->viewport()->mapToGlobal(inside));
    QApplication::sendEvent(pane->viewport(), &request);
    return commands;
}

TEST_F(Memo, TheContextMenuSpeaksFrenchAndOffersWhatApplies) {
    memo->SetText("abc");
    editor()->SetSelection(0, 1);
    // With nothing on the clipboard the paste command must be offered as disabled.
    QApplication::clipboard()->clear();
    using Commands = std::vector<std::pair<QString, bool>>;
    // Undo is disabled as well, since setting the text from the program leaves no step to take
    // back.
    EXPECT_EQ(ContextMenu(editor()), (Commands{{"&Annuler", false},
                                               {"&R\u00e9tablir", false},
                                               {"Co&uper", true},
                                               {"Cop&ier", true},
                                               {"Co&ller", false},
                                               {"Supprimer", true},
                                               {"Tout s\u00e9lectionner", true}}));
    memo->SetReadOnly(true);
    EXPECT_EQ(ContextMenu(editor()),
              (Commands{{"Cop&ier", true}, {"Tout s\u00e9lectionner", true}}))
        << "a read-only pane offers no edit";
}

// Drags `text` from another program and drops it on the pane at `point`; whether it was taken.
bool DropText(TextPane* pane, const QString& text, QPoint point) {
    QMimeData data;
    data.setText(text);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(point, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane->viewport(), &enter);
    // A refused drag gets no move and no drop, just as a drag source would stop at that answer.
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(point, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane->viewport(), &move);
    QDropEvent drop(QPointF(point), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane->viewport(), &drop);
    // Both actions were offered; taking the move would make the source delete its text.
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction) << "the other program keeps its text";
    return drop.isAccepted();
}

TEST_F(Memo, TextDroppedFromElsewhereIsTypedWhereItFalls) {
    memo->SetText("ab\r\ncd");
    // Offset 4 is the start of the second line, so the dropped text goes in before "cd", and its
    // LF is kept as CR LF.
    editor()->SetSelection(4, 4);
    const QPoint betweenCAndD = editor()->CursorRect().center();
    textsSeen.clear();
    EXPECT_TRUE(DropText(editor(), "x\ny", betweenCAndD));
    EXPECT_EQ(memo->Text(), "ab\r\nx\r\nycd");
    // The whole drop is one edit, although it spans two lines.
    EXPECT_EQ(textsSeen.size(), 1u);
    memo->SetReadOnly(true);
    EXPECT_FALSE(DropText(editor(), "z", betweenCAndD));
    EXPECT_EQ(memo->Text(), "ab\r\nx\r\nycd");
}

TEST_F(Memo, APaneMadeReadOnlyUnderADragShowsNoDropCursor) {
    memo->SetText("ab");
    QMimeData data;
    data.setText("z");
    const QPoint point = editor()->CursorRect().center();
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    const auto send = [&](QEvent::Type type) {
        // One event class serves for both entering and moving; `type` tells them apart.
        QDragMoveEvent event(point, offered, &data, Qt::LeftButton, Qt::NoModifier, type);
        QApplication::sendEvent(editor()->viewport(), &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(send(QEvent::DragEnter));
    EXPECT_TRUE(send(QEvent::DragMove));
    memo->SetReadOnly(true);  // as when the find dialog opens meanwhile
    EXPECT_FALSE(send(QEvent::DragMove)) << "the cursor no longer offers a drop";
    // Sent although the last move was refused, to show that the pane checks again at the drop
    // itself.
    QDropEvent drop(QPointF(point), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor()->viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted()) << "the other program learns that nothing was taken";
    EXPECT_EQ(memo->Text(), "ab");
}

TEST_F(Memo, AssistiveTechnologyReadsAndMovesInCharacters) {
    memo->SetText("ab\r\ncd\r\nef");
    QAccessibleInterface* pane = QAccessible::queryAccessibleInterface(editor());
    ASSERT_NE(pane, nullptr);
    QAccessibleTextInterface* text = pane->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(pane->role(), QAccessible::EditableText);
    EXPECT_TRUE(pane->state().multiLine && pane->state().editable);
    // The text has 10 bytes, but each of the two line breaks counts as one character here, which
    // leaves 8.
    EXPECT_EQ(text->characterCount(), 8) << "a line break is one character";
    EXPECT_EQ(pane->text(QAccessible::Value), "ab\ncd\nef");
    int start = -1;
    int end = -1;
    EXPECT_EQ(text->textAtOffset(4, QAccessible::LineBoundary, &start, &end), "cd\n");
    // In characters "cd" starts at 3, after "ab" and one line break, and its own line break ends
    // at 6.
    EXPECT_EQ(std::pair(start, end), std::pair(3, 6));
    EXPECT_EQ(text->textAtOffset(7, QAccessible::LineBoundary, &start, &end), "ef");
    text->setSelection(0, 4, 7);
    // Characters 4 to 7 are "d", the line break and "e"; the pane turns them into byte offsets.
    EXPECT_EQ(editor()->SelectedText(), "d\ne");
    EXPECT_EQ(text->cursorPosition(), 7);
    text->setCursorPosition(3);
    // Character 3 is byte 4, because the CR LF before it is one character but two bytes.
    EXPECT_EQ(editor()->CursorPosition(), 4u) << "the start of the second line";
    // The way back, from a point on the screen to a character offset, must give 3 again and not
    // the byte offset.
    EXPECT_EQ(text->offsetAtPoint(editor()->viewport()->mapToGlobal(
                  editor()->CursorRect().center() + QPoint(1, 0))),
              3);
    memo->SetReadOnly(true);
    EXPECT_TRUE(pane->state().readOnly);
}

TEST_F(Memo, AssistiveTechnologyGetsATabAsWideAsItIsDrawn) {
    memo->SetText("abc\tde");
    QAccessibleTextInterface* text =
        QAccessible::queryAccessibleInterface(editor())->textInterface();
    // Characters 3 and 4 are the tab and the "d" after it.
    const QRect tab = text->characterRect(3);
    const QRect d = text->characterRect(4);
    EXPECT_GT(tab.width(), 1);
    EXPECT_EQ(tab.x() + tab.width(), d.x()) << "the tab reaches its stop, where d is drawn";
}

}  // namespace
