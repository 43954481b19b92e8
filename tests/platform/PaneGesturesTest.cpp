// The content pane under the keys and clicks of a user who knows desktop text boxes: each case
// starts from a short thing entry, acts on the real pane and checks its text and cursor after.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>

#include "platform/DragLoop.h"
#include "platform/TMemo.h"
#include "tests/platform/GuiTestHelpers.h"

using namespace Quillmere;

namespace {

// Lines start at bytes 0, 22, 59, 74 and 97; the text ends at 106.
const std::string Entry =
    "NewThing AICreature;\r\n"
    "DefinitionType \"CREATURE_VILLAGER\";\r\n"
    "Pos 1.5, 2.0;\r\n"
    "ScriptName \"foo_bar\";\r\n"
    "EndThing;";

// Takes the text by value, so Entry itself stays as it is and each expectation starts from it
// afresh.
std::string Inserted(std::string text, std::size_t at, const std::string& bytes) {
    return text.insert(at, bytes);
}

// `to` is the position after the last byte erased, while erase() wants a count: Erased(Entry, 9,
// 19) takes out the 10 bytes of "AICreature" and leaves the ";" after it.
std::string Erased(std::string text, std::size_t from, std::size_t to) {
    return text.erase(from, to - from);
}

// A pane on a window of its own, so that no click of one case counts towards a double or triple
// click of the next.
class Pane {
  public:
    // The text goes in before the selection because anchor and cursor are byte positions in it.
    Pane(const std::string& text, std::size_t anchor, std::size_t cursor) {
        memo_ = new TMemo(&form_);
        memo_->SetBounds(0, 0, 300, 200);
        form_.Show();
        memo_->SetFocus();
        memo_->SetText(text);
        pane()->SetSelection(anchor, cursor);
    }
    TextPane* pane() const { return memo_->Editor(); }
    QWidget* view() const { return pane()->viewport(); }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) const {
        QTest::keyClick(pane(), key, modifiers);
    }
    void Type(const QString& text) const { TypeText(pane(), text); }
    // Goes through the application's clipboard and Ctrl+V, so the pane's own handling of the key
    // and of the pasted text is what runs. The clipboard keeps the text afterwards.
    void Paste(const QString& text) const {
        QApplication::clipboard()->setText(text);
        Key(Qt::Key_V, Qt::ControlModifier);
    }

    // The middle of the caret at byte `position`, which puts the point on that line whatever the
    // height of the font. The gestures send such points to view(), so they count from the
    // viewport's corner.
    QPoint At(std::size_t position) const { return pane()->CaretRect(position).center(); }
    // Level with the line but 40 pixels past its end, where there is no text to hit: RightOf(57)
    // is beyond the ";" that ends the second line.
    QPoint RightOf(std::size_t lineEnd) const { return At(lineEnd) + QPoint(40, 0); }
    // Five pixels above the view's lower edge. This is below the text only while the five lines of
    // Entry leave room under them.
    QPoint BelowTheText() const { return {At(100).x(), view()->height() - 5}; }
    // One pixel from the top, in the margin above the first line. The x is that of byte 5, so a
    // click that merely took the nearest character would put the cursor there and not at 0.
    QPoint AboveTheText() const { return {At(5).x(), 1}; }

    void Click(QPoint point, Qt::KeyboardModifiers modifiers = {}) const {
        QTest::mouseClick(view(), Qt::LeftButton, modifiers, point);
    }
    void DoubleClick(QPoint point) const { QTest::mouseDClick(view(), Qt::LeftButton, {}, point); }
    // The single click has to follow at once and at the same point to count as the third, so
    // nothing may come between the two calls.
    void TripleClick(QPoint point) const {
        DoubleClick(point);
        Click(point);
    }

    // Presses on `from`, drags to `to` and drops there, the drag running as the platform runs it
    // when the pane is both where the drag starts and where it ends.
    void DragAndDrop(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers) const {
        // Runs in place of the platform's drag once the pane starts one, and hands back the action
        // as the drag's result. It holds `to` and `modifiers` by reference, so it may run only
        // during this call.
        SetDragLoop([&](QDrag& drag, Qt::DropActions supported, Qt::DropAction) {
            QDragEnterEvent enter(to, supported, drag.mimeData(), Qt::LeftButton, modifiers);
            QApplication::sendEvent(view(), &enter);
            // A target that refuses the enter gets no drop, and the drag ends with nothing done.
            if (!enter.isAccepted()) return Qt::IgnoreAction;
            QDragMoveEvent move(to, supported, drag.mimeData(), Qt::LeftButton, modifiers);
            QApplication::sendEvent(view(), &move);
            QDropEvent drop(QPointF(to), supported, drag.mimeData(), Qt::LeftButton, modifiers);
            QApplication::sendEvent(view(), &drop);
            // The pane may set the action while it handles the drop, so it is read only after the
            // event was sent.
            return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
        });
        const auto send = [this](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            // No modifiers here: a held Ctrl comes with the drag's own events only, so it can act
            // on the drag under way but not on the press.
            QMouseEvent event(type, at, view()->mapToGlobal(at), Qt::LeftButton, buttons, {});
            QApplication::sendEvent(view(), &event);
        };
        // `from` must lie in the selected text, as At(12) does in 9 to 19, or the press begins a
        // new selection instead of a drag.
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // Five pixels more than Qt's start distance, so that the move counts as a drag. The drop
        // happens within this event, and no button release is sent after it.
        send(QEvent::MouseMove, from + QPoint(QApplication::startDragDistance() + 5, 0),
             Qt::LeftButton);
        // The loop refers to this call's arguments, so it must be gone before they are.
        SetDragLoop({});
    }

  private:
    HostForm form_;
    TMemo* memo_ = nullptr;
};

// One row of the table: `anchor` and `cursor` are the selection to start from, equal for a bare
// cursor, and the last three fields are what the pane must hold after `act`. `name` only labels a
// failure.
struct Case {
    const char* name;
    std::size_t anchor;
    std::size_t cursor;
    std::function<void(const Pane&)> act;
    std::string text;
    std::size_t anchorAfter;
    std::size_t cursorAfter;
};

// Many rows end by typing "#": it lands at the cursor and replaces whatever is selected, so the
// text shows both, and the cursor ends one further on. U+240A or U+240D alone becomes the two
// bytes CR and LF, so "A", the break and "B" put the cursor at 4. U+2400 becomes one NUL byte,
// hence 3, and the expected string is given its length because it would otherwise end at the NUL.
const Case Cases[] = {
    {"a double click right of a line's end selects nothing", 0, 0,
     [](const Pane& p) {
         p.DoubleClick(p.RightOf(57));
         p.Type("#");
     },
     Inserted(Entry, 57, "#"), 58, 58},
    {"a double click below the last line selects nothing", 0, 0,
     [](const Pane& p) {
         p.DoubleClick(p.BelowTheText());
         p.Type("#");
     },
     Entry + "#", 107, 107},
    {"undoing a cut gives the text back unselected", 0, 0,
     [](const Pane& p) {
         // Shift+Down from 0 selects bytes 0 to 22, the first line with its break. After the undo
         // the cursor is at 22, behind the text that came back; were that text selected, the "#"
         // would replace it.
         p.Key(Qt::Key_Down, Qt::ShiftModifier);
         p.Key(Qt::Key_X, Qt::ControlModifier);
         p.Key(Qt::Key_Z, Qt::ControlModifier);
         p.Type("#");
     },
     Inserted(Entry, 22, "#"), 23, 23},
    {"Ctrl+Shift+Page Down does nothing", 0, 0,
     [](const Pane& p) {
         p.Key(Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier);
         p.Type("#");
     },
     Inserted(Entry, 0, "#"), 1, 1},
    {"Ctrl+Page Down does nothing", 30, 30,
     [](const Pane& p) {
         p.Key(Qt::Key_PageDown, Qt::ControlModifier);
         p.Type("#");
     },
     Inserted(Entry, 30, "#"), 31, 31},
    {"Ctrl+Page Up does nothing", 80, 80,
     [](const Pane& p) {
         p.Key(Qt::Key_PageUp, Qt::ControlModifier);
         // Had this press selected anything upwards from 80, the "#" would wipe it out.
         p.Key(Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier);
         p.Type("#");
     },
     Inserted(Entry, 80, "#"), 81, 81},
    {"a word dragged elsewhere moves there", 9, 19,
     [](const Pane& p) { p.DragAndDrop(p.At(12), p.At(106), {}); },
     Erased(Entry, 9, 19) + "AICreature", 106, 106},
    {"a word dragged with Ctrl held is copied there", 9, 19,
     [](const Pane& p) { p.DragAndDrop(p.At(12), p.At(106), Qt::ControlModifier); },
     Entry + "AICreature", 116, 116},
    {"a word moved by dragging comes back in one undo", 9, 19,
     [](const Pane& p) {
         // The move takes 10 bytes out at 9 and puts them in at the end. Were these two steps, one
         // Ctrl+Z would leave the word missing. The cursor ends at 106, where the word was
         // dropped.
         p.DragAndDrop(p.At(12), p.At(106), {});
         p.Key(Qt::Key_Z, Qt::ControlModifier);
     },
     Entry, 106, 106},
    {"a pasted lone LF stand-in is a line break", 0, 0,
     [](const Pane& p) { p.Paste(QString("A") + QChar(0x240A) + "B"); }, "A\r\nB" + Entry, 4, 4},
    {"a pasted lone CR stand-in is a line break", 0, 0,
     [](const Pane& p) { p.Paste(QString("A") + QChar(0x240D) + "B"); }, "A\r\nB" + Entry, 4, 4},
    {"a typed lone LF stand-in is a line break", 0, 0,
     [](const Pane& p) { p.Type(QString(QChar(0x240A))); }, "\r\n" + Entry, 2, 2},
    {"a pasted NUL stand-in stays a NUL", 0, 0,
     [](const Pane& p) { p.Paste(QString("A") + QChar(0x2400) + "B"); },
     std::string("A\0B", 3) + Entry, 3, 3},
    {"a triple click selects the line and its line break", 0, 0,
     [](const Pane& p) {
         // The selection runs from 0 to 22, so the "#" ends up directly before "DefinitionType".
         p.TripleClick(p.At(3));
         p.Type("#");
     },
     "#" + Entry.substr(22), 1, 1},
    {"Ctrl+Delete takes a triple-clicked line whole", 0, 0,
     [](const Pane& p) {
         p.TripleClick(p.At(3));
         // With a selection the key takes just that and no word beyond it, so the text then starts
         // at "DefinitionType".
         p.Key(Qt::Key_Delete, Qt::ControlModifier);
     },
     Entry.substr(22), 0, 0},
    {"a triple click on the last line selects up to the end", 0, 0,
     [](const Pane& p) { p.TripleClick(p.At(100)); }, Entry, 97, 106},
    {"a click below the last line goes to the end", 0, 0,
     [](const Pane& p) { p.Click(p.BelowTheText()); }, Entry, 106, 106},
    {"a Shift+click below the last line selects to the end", 3, 3,
     [](const Pane& p) { p.Click(p.BelowTheText(), Qt::ShiftModifier); }, Entry, 3, 106},
    {"a click above the first line goes to the start", 50, 50,
     [](const Pane& p) { p.Click(p.AboveTheText()); }, Entry, 0, 0},
    {"Shift+Up on the first line selects to the start", 3, 3,
     [](const Pane& p) { p.Key(Qt::Key_Up, Qt::ShiftModifier); }, Entry, 3, 0},
    {"Shift+Down on the last line selects to the end", 100, 100,
     [](const Pane& p) { p.Key(Qt::Key_Down, Qt::ShiftModifier); }, Entry, 100, 106},
    {"one undo gives back three Backspaces", 20, 20,
     [](const Pane& p) {
         // The keys erase bytes 19, 18 and 17 in turn. The undo puts "re;" back at 17 and leaves
         // the cursor behind it, at 20.
         for (int i = 0; i < 3; ++i) p.Key(Qt::Key_Backspace);
         p.Key(Qt::Key_Z, Qt::ControlModifier);
     },
     Entry, 20, 20},
    {"one undo gives back three Deletes", 22, 22,
     [](const Pane& p) {
         // Each Delete erases the byte now at 22, so "Def" goes while the cursor stays. The undo
         // leaves the cursor behind the returned text, at 25, not at 22 where the keys were
         // pressed.
         for (int i = 0; i < 3; ++i) p.Key(Qt::Key_Delete);
         p.Key(Qt::Key_Z, Qt::ControlModifier);
     },
     Entry, 25, 25},
    {"typing goes on in one undo after the cursor went away and back", 20, 20,
     [](const Pane& p) {
         p.Type("ab");
         // The cursor goes from 22 to 21 and back with nothing written in between, so the "c"
         // still joins "ab" and one undo takes out all three.
         p.Key(Qt::Key_Left);
         p.Key(Qt::Key_Right);
         p.Type("c");
         p.Key(Qt::Key_Z, Qt::ControlModifier);
     },
     Entry, 20, 20},
    {"Ctrl+K deletes to the end of the line", 3, 3,
     [](const Pane& p) { p.Key(Qt::Key_K, Qt::ControlModifier); }, Erased(Entry, 3, 20), 3, 3},
    {"Ctrl+K at the end of a line leaves the line break", 20, 20,
     [](const Pane& p) { p.Key(Qt::Key_K, Qt::ControlModifier); }, Entry, 20, 20},
};

TEST(PaneGestures, EachActsAsOnADesktopTextBox) {
    for (const Case& row : Cases) {
        const Pane pane(Entry, row.anchor, row.cursor);
        row.act(pane);
        // EXPECT and not ASSERT, so that one failing row does not hide the rows after it.
        EXPECT_EQ(pane.pane()->Bytes(), row.text) << row.name;
        EXPECT_EQ(pane.pane()->AnchorPosition(), row.anchorAfter) << row.name;
        EXPECT_EQ(pane.pane()->CursorPosition(), row.cursorAfter) << row.name;
    }
}

// Page Down moves the view on by the lines that were wholly in it, and the cursor as far, to the
// same height in the view: with the text's margin above the first line only, one line more.
TEST(PaneGestures, PageDownMovesTheCursorWithTheView) {
    // A hundred lines, many more than the view holds, so the end of the text does not cut the page
    // short.
    std::string text = "line 0";
    for (int line = 1; line < 100; ++line) text += "\r\nline " + std::to_string(line);
    const Pane pane(text, 0, 0);
    const int lineHeight = pane.pane()->CaretRect(0).height();
    const int wholeLines = (pane.view()->height() - 4) / lineHeight;
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        // Both are put back, or the round with Shift would start from the page the first round
        // went to.
        pane.pane()->SetSelection(0, 0);
        pane.pane()->verticalScrollBar()->setValue(0);
        pane.Key(Qt::Key_PageDown, modifiers);
        const std::size_t cursor = pane.pane()->CursorPosition();
        // Reads from the cursor to the next CR, so it matches only if the cursor is at the very
        // start of the line.
        EXPECT_EQ(text.substr(cursor, text.find('\r', cursor) - cursor),
                  "line " + std::to_string(wholeLines + 1));
        EXPECT_EQ(pane.pane()->FirstVisibleLine(), static_cast<std::size_t>(wholeLines));
        // Without Shift the anchor goes along with the cursor; with Shift it stays at 0 and the
        // page is selected.
        EXPECT_EQ(pane.pane()->AnchorPosition(), modifiers ? 0u : cursor);
    }
}

// Text dragged over the pane near its bottom edge scrolls the view on, as when selecting.
TEST(PaneGestures, DraggingTextNearAnEdgeScrollsTheView) {
    std::string text = "line 0";
    for (int line = 1; line < 100; ++line) text += "\r\nline " + std::to_string(line);
    const Pane pane(text, 0, 0);
    // The drag events keep only a pointer to this, so it has to outlive them.
    QMimeData data;
    data.setText("dropped");
    const QPoint nearTheBottom(50, pane.view()->height() - 5);
    QDragEnterEvent enter(nearTheBottom, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(pane.view(), &enter);
    QDragMoveEvent move(nearTheBottom, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(pane.view(), &move);
    // No further event is sent during the wait, so the scrolling has to go on by itself while the
    // drag rests near the edge.
    QTest::qWait(400);
    EXPECT_GT(pane.pane()->FirstVisibleLine(), 0u);
    const std::size_t shown = pane.pane()->FirstVisibleLine();
    QDragLeaveEvent leave;
    QApplication::sendEvent(pane.view(), &leave);
    // Long enough for more scrolling to show, had the leave not stopped it.
    QTest::qWait(200);
    EXPECT_EQ(pane.pane()->FirstVisibleLine(), shown) << "the drag went elsewhere";
}

// An input method reads the line around the cursor, and may commit text over what is before it.
TEST(PaneGestures, AnInputMethodSeesTheLineAndReplacesInIt) {
    const Pane pane(Entry, 25, 25);  // Def|initionType
    TextPane* editor = pane.pane();
    const auto query = [editor](Qt::InputMethodQuery asked) {
        // Called through QWidget, where the function is public; as it is virtual, an override in
        // the pane is still what runs.
        return static_cast<QWidget*>(editor)->inputMethodQuery(asked);
    };
    EXPECT_EQ(query(Qt::ImSurroundingText).toString(), "DefinitionType \"CREATURE_VILLAGER\";");
    // Positions are counted from the start of the line, not of the text: 25 - 22 = 3.
    EXPECT_EQ(query(Qt::ImCursorPosition).toInt(), 3);
    EXPECT_EQ(query(Qt::ImAnchorPosition).toInt(), 3);
    EXPECT_EQ(query(Qt::ImTextBeforeCursor).toString(), "Def");
    editor->SetSelection(22, 25);
    EXPECT_EQ(query(Qt::ImCurrentSelection).toString(), "Def");
    EXPECT_EQ(query(Qt::ImAnchorPosition).toInt(), 0);
    // Back to a bare cursor, since the replacement below is counted from it and must not meet a
    // selection.
    editor->SetSelection(25, 25);
    QInputMethodEvent replacing;
    // Starts one character before the cursor and covers one, which is byte 24. The two UTF-8 bytes
    // are one character and become the single byte EB in the pane, so the cursor is at 25 again.
    replacing.setCommitString(QString::fromUtf8("\xC3\xAB"), -1, 1);  // the f becomes an e
    QApplication::sendEvent(editor, &replacing);
    EXPECT_EQ(editor->Bytes(), Inserted(Erased(Entry, 24, 25), 24, "\xEB"));
    EXPECT_EQ(editor->CursorPosition(), 25u);
}

// A move changes the text in two places, and its undo too; each still comes as one change, which
// made of the text before it gives the text after it.
TEST(PaneGestures, AMoveAndItsUndoComeAsOneChangeEach) {
    const Pane pane(Entry, 9, 19);
    const auto changed = [&pane](std::string before) {
        const TextPane::Change& change = pane.pane()->LastChange();
        EXPECT_FALSE(change.whole);
        return before.replace(change.from, change.removed,
                              pane.pane()->Text().Copy(change.from, change.from + change.added));
    };
    const std::uint64_t revision = pane.pane()->LastChange().revision;
    pane.DragAndDrop(pane.At(12), pane.At(106), {});
    EXPECT_EQ(pane.pane()->LastChange().revision, revision + 1);
    EXPECT_EQ(changed(Entry), pane.pane()->Bytes());
    const std::string moved(pane.pane()->Bytes());
    pane.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(changed(moved), Entry);
    pane.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(changed(Entry), moved);
}

}  // namespace
