// The content pane and Qt's own plain-text editor, side by side offscreen with the same font and
// size, take the same random keys and mouse actions and must keep the same text, cursor,
// selection and scrolling after each. Left out are what the file's own rules decide: the Tab
// key (it moves the focus on), Shift+Enter (a soft line break, which a file of CR LF lines
// cannot hold), the stand-ins of a lone CR or LF (they come in as line breaks) and characters
// outside the code page; and Ctrl+K, which the pane takes whatever the desktop's key scheme.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <deque>
#include <random>
#include <sstream>

#include "platform/AnsiText.h"
#include "platform/DragLoop.h"
#include "platform/TMemo.h"
#include "tests/platform/GuiTestHelpers.h"

using namespace Quillmere;

namespace {

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// The keys a user of a desktop text box reaches for, with the modifiers that change them.
std::vector<Key> Keys() {
    std::vector<Key> keys;
    const Qt::KeyboardModifiers moveModifiers[] = {
        {}, Qt::ShiftModifier, Qt::ControlModifier, Qt::ControlModifier | Qt::ShiftModifier};
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home,
                              Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown}) {
        for (const Qt::KeyboardModifiers modifiers : moveModifiers)
            keys.push_back({key, modifiers});
    }
    for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        for (const Qt::KeyboardModifiers modifiers : moveModifiers)
            keys.push_back({key, modifiers});
    }
    const Qt::KeyboardModifiers control = Qt::ControlModifier;
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Z, Qt::Key_Y,
                              Qt::Key_B, Qt::Key_Insert}) {
        keys.push_back({key, control});
    }
    keys.push_back({Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier});
    keys.push_back({Qt::Key_Insert, Qt::ShiftModifier});
    keys.push_back({Qt::Key_Return, {}});
    keys.push_back({Qt::Key_Enter, Qt::KeypadModifier});
    keys.push_back({Qt::Key_Escape, {}});
    keys.push_back({Qt::Key_Insert, {}});
    keys.push_back({Qt::Key_X, Qt::AltModifier});
    return keys;
}

// Each kind of action, with its weight in the random mix.
enum class Action { Key, Type, Click, ShiftClick, DoubleClick, TripleClick, Drag, ShiftDrag };
constexpr std::pair<Action, int> Mix[] = {
    {Action::Key, 40},        {Action::Type, 30},       {Action::Click, 8}, {Action::ShiftClick, 4},
    {Action::DoubleClick, 5}, {Action::TripleClick, 3}, {Action::Drag, 8},  {Action::ShiftDrag, 2}};

struct Step {
    Action action = Action::Key;
    Key key{};
    QString typed;
    QPoint from;
    QPoint to;

    std::string Describe() const {
        std::ostringstream out;
        const auto point = [&out](QPoint p) { out << '(' << p.x() << ',' << p.y() << ')'; };
        switch (action) {
            case Action::Key:
                out << "key " << QKeySequence(key.key | key.modifiers).toString().toStdString();
                break;
            case Action::Type:
                out << "type '" << typed.toStdString() << "'";
                break;
            case Action::Click:
            case Action::ShiftClick:
            case Action::DoubleClick:
            case Action::TripleClick:
                out << (action == Action::Click         ? "click "
                        : action == Action::ShiftClick  ? "shift-click "
                        : action == Action::DoubleClick ? "double-click "
                                                        : "triple-click ");
                point(from);
                break;
            case Action::Drag:
            case Action::ShiftDrag:
                out << (action == Action::Drag ? "drag " : "shift-drag ");
                point(from);
                out << " to ";
                point(to);
                break;
        }
        return out.str();
    }
};

void Perform(const Step& step, QWidget* editor, QWidget* view) {
    switch (step.action) {
        case Action::Key:
            QTest::keyClick(editor, step.key.key, step.key.modifiers);
            break;
        case Action::Type:
            TypeText(editor, step.typed);
            break;
        case Action::Click:
            QTest::mouseClick(view, Qt::LeftButton, {}, step.from);
            break;
        case Action::ShiftClick:
            QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, step.from);
            break;
        case Action::DoubleClick:
            QTest::mouseDClick(view, Qt::LeftButton, {}, step.from);
            break;
        case Action::TripleClick:
            QTest::mouseDClick(view, Qt::LeftButton, {}, step.from);
            QTest::mouseClick(view, Qt::LeftButton, {}, step.from);
            break;
        case Action::Drag:
        case Action::ShiftDrag: {
            const Qt::KeyboardModifiers modifiers =
                step.action == Action::Drag ? Qt::KeyboardModifiers() : Qt::ShiftModifier;
            QTest::mousePress(view, Qt::LeftButton, modifiers, step.from);
            QTest::mouseMove(view, (step.from + step.to) / 2);
            QTest::mouseMove(view, step.to);
            QTest::mouseRelease(view, Qt::LeftButton, modifiers, step.to);
            break;
        }
    }
}

// Where the editors stand: the text as Qt holds it, '\n' between lines, the cursor and the
// anchor counted in characters, and how far the view is scrolled down and sideways.
struct State {
    QString text;
    int cursor = 0;
    int anchor = 0;
    int down = 0;
    int sideways = 0;
    bool operator==(const State&) const = default;
};

std::ostream& operator<<(std::ostream& out, const State& state) {
    QString shown = state.text;
    shown.replace(u'\n', QLatin1String("|"));
    return out << '[' << shown.toStdString() << "] cursor " << state.cursor << " anchor "
               << state.anchor << " scrolled " << state.down << ", " << state.sideways;
}

int Characters(std::string_view bytes, std::size_t position) {
    int breaks = 0;
    for (std::size_t at = 1; at < position; ++at) {
        if (bytes[at - 1] == '\r' && bytes[at] == '\n') ++breaks;
    }
    return static_cast<int>(position) - breaks;
}

State Of(const QAbstractScrollArea* view, QString text, int cursor, int anchor) {
    return {std::move(text), cursor, anchor, view->verticalScrollBar()->value(),
            view->horizontalScrollBar()->value()};
}

State Of(const TextPane* pane) {
    return Of(pane, AnsiToPaneText(pane->Bytes()),
              Characters(pane->Bytes(), pane->CursorPosition()),
              Characters(pane->Bytes(), pane->AnchorPosition()));
}

State Of(const QPlainTextEdit* edit) {
    QString text = edit->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return Of(edit, text, edit->textCursor().position(), edit->textCursor().anchor());
}

std::string Lines(int count, int seed) {
    std::mt19937 random(seed);
    const char* pieces[] = {"NewThing",   "AICreature;", "Pos",       "1.5,", "2.0;", "\"foo_bar\"",
                            "ScriptName", "=",           "EndThing;", "",     "  ",   "x"};
    std::string text;
    for (int line = 0; line < count; ++line) {
        if (line > 0) text += "\r\n";
        const int words = static_cast<int>(random() % 6);
        for (int word = 0; word < words; ++word) {
            if (word > 0) text += ' ';
            text += pieces[random() % std::size(pieces)];
        }
    }
    return text;
}

class PaneAgainstQt : public testing::Test {
  protected:
    void SetUp() override {
        memo = new TMemo(&form);
        memo->SetBounds(0, 0, 300, 200);
        form.Show();
        qt.setLineWrapMode(QPlainTextEdit::NoWrap);
        qt.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        qt.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        qt.setFont(pane()->font());
        qt.resize(pane()->size());
        qt.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&qt));
        ASSERT_EQ(qt.viewport()->size(), pane()->viewport()->size());
        // A third click selects the line however long after the double click it comes, so that
        // a slow machine cannot tell the two apart.
        doubleClickInterval = QApplication::doubleClickInterval();
        QApplication::setDoubleClickInterval(1'000'000);
    }
    void TearDown() override { QApplication::setDoubleClickInterval(doubleClickInterval); }
    TextPane* pane() { return memo->Editor(); }

    void Run(const std::string& text, int seed, int steps) {
        memo->SetText(text);
        qt.setPlainText(AnsiToPaneText(text));
        qt.verticalScrollBar()->setValue(0);
        QApplication::clipboard()->clear();
        std::mt19937 random(seed);
        const std::vector<Key> keys = Keys();
        const QString typed[] = {"a", "b", " ", ";", "\"", ".", "_", "1", QString(QChar(0xE9))};
        int total = 0;
        for (const auto& [action, weight] : Mix) total += weight;
        const QSize size = pane()->viewport()->size();
        const auto anywhere = [&] {
            return QPoint(static_cast<int>(random() % size.width()),
                          static_cast<int>(random() % size.height()));
        };
        std::deque<std::string> recent;
        for (int count = 0; count < steps; ++count) {
            Step step;
            int pick = static_cast<int>(random() % total);
            for (const auto& [action, weight] : Mix) {
                if (pick < weight) {
                    step.action = action;
                    break;
                }
                pick -= weight;
            }
            step.key = keys[random() % keys.size()];
            step.typed = typed[random() % std::size(typed)];
            step.from = anywhere();
            // Drags mostly stay near where they start, as selecting a few words does.
            step.to = random() % 3 == 0 ? anywhere()
                                        : step.from + QPoint(static_cast<int>(random() % 81) - 40,
                                                             static_cast<int>(random() % 31) - 15);
            step.to = QPoint(std::clamp(step.to.x(), 0, size.width() - 1),
                             std::clamp(step.to.y(), 0, size.height() - 1));
            recent.push_back(step.Describe());
            if (recent.size() > 12) recent.pop_front();
            Perform(step, pane(), pane()->viewport());
            Perform(step, &qt, qt.viewport());
            const State ours = Of(pane());
            const State theirs = Of(&qt);
            if (ours != theirs) {
                std::string history;
                for (const std::string& line : recent) history += "\n  " + line;
                FAIL() << "seed " << seed << ", step " << count << ", after:" << history
                       << "\nthe pane: " << ours << "\nQt:       " << theirs;
            }
        }
    }

    // Double-clicks the word at character `word`, drags it to character `drop` and drops it
    // there, moving it. The pane runs the drag as the platform runs one that starts and ends in
    // it; Qt's editor, whose offscreen drag drops nothing, gets the move its drop makes: the
    // selection removed and the text inserted at the drop point, in one edit block.
    void MoveWord(int word, int drop) {
        const QPoint from = qt.cursorRect(CursorAt(word)).center();
        const QPoint to = qt.cursorRect(CursorAt(drop)).center();
        // The press that starts the drag comes well after the double click: no third click.
        QApplication::setDoubleClickInterval(10);
        for (QWidget* view : {static_cast<QWidget*>(pane()->viewport()), qt.viewport()})
            QTest::mouseDClick(view, Qt::LeftButton, {}, from);
        QTest::qWait(50);
        QApplication::setDoubleClickInterval(1'000'000);
        QWidget* view = pane()->viewport();
        SetDragLoop([&](QDrag& drag, Qt::DropActions supported, Qt::DropAction) {
            QDragEnterEvent enter(to, supported, drag.mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(view, &enter);
            QDragMoveEvent move(to, supported, drag.mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(view, &move);
            QDropEvent dropped(QPointF(to), supported, drag.mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(view, &dropped);
            return dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
        });
        const auto send = [view](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton, buttons, {});
            QApplication::sendEvent(view, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, from + QPoint(QApplication::startDragDistance() + 5, 0),
             Qt::LeftButton);
        SetDragLoop({});

        QTextCursor selection = qt.textCursor();
        QTextCursor insertion = qt.cursorForPosition(to);
        const QString moved = selection.selectedText();
        insertion.beginEditBlock();
        selection.removeSelectedText();
        insertion.insertText(moved);
        insertion.endEditBlock();
        qt.setTextCursor(insertion);
    }
    QTextCursor CursorAt(int position) {
        QTextCursor cursor(qt.document());
        cursor.setPosition(position);
        return cursor;
    }
    // A long text is shown only when it differs.
    void ExpectSame(const std::string& after) {
        State ours = Of(pane()), theirs = Of(&qt);
        if (ours.text == theirs.text && ours.text.size() > 100) ours.text = theirs.text = "...";
        EXPECT_EQ(ours, theirs) << "after " << after;
    }

    HostForm form{400, 300};
    TMemo* memo = nullptr;
    QPlainTextEdit qt;
    int doubleClickInterval = 0;
};

TEST_F(PaneAgainstQt, AShortEntry) {
    const std::string entry =
        "NewThing AICreature;\r\nDefinitionType \"CREATURE_VILLAGER\";\r\nPos 1.5, 2.0;\r\n"
        "ScriptName \"foo_bar\";\r\nEndThing;";
    for (const int seed : {1, 2, 3}) Run(entry, seed, 400);
}

TEST_F(PaneAgainstQt, AnEmptyEntry) {
    for (const int seed : {4, 5}) Run("", seed, 200);
}

// Long enough to page and scroll, with a line wider than the view.
TEST_F(PaneAgainstQt, ALongEntry) {
    const std::string entry =
        Lines(40, 7) + "\r\n" + std::string(90, 'w') + " end;\r\n" + Lines(40, 8);
    for (const int seed : {6, 7, 8}) Run(entry, seed, 400);
}

// Sequences written out, each compared at every step.
TEST_F(PaneAgainstQt, UndoingAMoveThatTypingJoinedLeavesTheCursorAtTheDropPoint) {
    const std::string text = "alpha beta gamma";
    memo->SetText(text);
    qt.setPlainText(AnsiToPaneText(text));
    MoveWord(1, 10);  // "alpha" after "beta"
    ExpectSame("the move");
    for (QWidget* editor : {static_cast<QWidget*>(pane()), static_cast<QWidget*>(&qt)})
        QTest::keyClicks(editor, "q");
    ExpectSame("typing");
    for (QWidget* editor : {static_cast<QWidget*>(pane()), static_cast<QWidget*>(&qt)})
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    ExpectSame("the undo");
    EXPECT_EQ(Of(pane()).text, "alpha beta gamma");
}

// The step replaces several lines by fewer and back: the view stays where it was.
TEST_F(PaneAgainstQt, UndoingAPasteOverLinesNearTheEndKeepsTheView) {
    const std::string text = Lines(3000, 11);
    memo->SetText(text);
    qt.setPlainText(AnsiToPaneText(text));
    QApplication::clipboard()->setText("pasted\nline");
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int times;
    } keys[] = {{Qt::Key_End, Qt::ControlModifier, 1}, {Qt::Key_Up, {}, 6},
                {Qt::Key_Up, Qt::ShiftModifier, 3},    {Qt::Key_V, Qt::ControlModifier, 1},
                {Qt::Key_Z, Qt::ControlModifier, 1}};
    for (const auto& key : keys) {
        for (int i = 0; i < key.times; ++i) {
            QTest::keyClick(pane(), key.key, key.modifiers);
            QTest::keyClick(&qt, key.key, key.modifiers);
        }
        ExpectSame(QKeySequence(key.key | key.modifiers).toString().toStdString());
    }
}

}  // namespace
