// The content pane's keys and input methods.
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>
#include <iterator>

#include "platform/TextLayout.h"
#include "platform/TextPaneControl.h"

bool TextPaneControl::HandleEditKey(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    const std::size_t from = SelectionStart();
    const std::size_t to = SelectionEnd();
    if (event->matches(QKeySequence::Copy)) {
        Copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
    } else if (readOnly_) {
        return false;
    } else if (event->matches(QKeySequence::Undo)) {
        Undo();
    } else if (event->matches(QKeySequence::Redo)) {
        Redo();
    } else if (event->matches(QKeySequence::Cut)) {
        Cut();
    } else if (event->matches(QKeySequence::Paste)) {
        Paste();
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        Edit(from != to ? from : words_.PreviousWord(cursor_), to, {}, false);
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        Edit(from, from != to ? to : words_.NextWord(cursor_), {}, false);
    } else if (event->key() == Qt::Key_Backspace && !control) {
        Edit(from != to ? from : text_.Previous(cursor_), to, {}, false);
    } else if (event->matches(QKeySequence::Delete)) {
        Edit(from, from != to ? to : text_.Next(cursor_), {}, false);
    } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !control) {
        Edit(from, to, "\r\n", true);
    } else {
        return false;
    }
    return true;
}

bool TextPaneControl::HandleMove(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return false;
    const bool control = modifiers & Qt::ControlModifier;
    const bool select = modifiers & Qt::ShiftModifier;
    const bool selection = anchor_ != cursor_;
    const std::size_t line = text_.LineOf(cursor_);
    const auto verticalMove = [&](long long lines) {
        if (goalX_ < 0) goalX_ = layout_.XOf(cursor_);
        const long long target = std::clamp<long long>(
            static_cast<long long>(line) + lines, 0, static_cast<long long>(text_.LineCount()) - 1);
        if (target == static_cast<long long>(line)) return;
        MoveCursor(layout_.PositionAtX(static_cast<std::size_t>(target), goalX_), select, true);
    };
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            // Without Shift, a move from a selection goes to its start or end.
            const bool back = event->key() == Qt::Key_Left;
            if (control) {
                MoveCursor(back ? words_.PreviousWord(cursor_) : words_.NextWord(cursor_), select);
            } else if (selection && !select) {
                MoveCursor(back ? SelectionStart() : SelectionEnd(), false);
            } else {
                MoveCursor(back ? text_.Previous(cursor_) : text_.Next(cursor_), select);
            }
            return true;
        }
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int sign = event->key() == Qt::Key_Up ? -1 : 1;
            if (control) {
                view_.ScrollLines(sign);
            } else {
                verticalMove(sign);
            }
            return true;
        }
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            const int lines = (event->key() == Qt::Key_PageUp ? -1 : 1) * view_.VisibleLines();
            view_.ScrollLines(lines);
            verticalMove(lines);
            return true;
        }
        case Qt::Key_Home:
            MoveCursor(control ? 0 : text_.LineStart(line), select);
            return true;
        case Qt::Key_End:
            MoveCursor(control ? text_.Size() : text_.LineEnd(line), select);
            return true;
        default:
            return false;
    }
}

bool TextPaneControl::KeyPress(QKeyEvent* event) {
    if (HandleEditKey(event) || HandleMove(event)) return true;
    // The Tab key moves the focus on; a tab that comes as text alone is typed.
    const QString text = event->text();
    const bool tabKey = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    const bool printable =
        !text.isEmpty() && (QChar::isPrint(text.toUcs4().value(0)) || (text == "\t" && !tabKey));
    if (printable && !(event->modifiers() & Qt::ControlModifier)) {
        if (!readOnly_) Type(text);
        return true;
    }
    return false;
}

// The editing keys are the pane's while it has the focus, before any shortcut.
bool TextPaneControl::ShortcutOverride(QKeyEvent* key) const {
    const QKeySequence::StandardKey ours[] = {
        QKeySequence::Copy,           QKeySequence::Cut,
        QKeySequence::Paste,          QKeySequence::Undo,
        QKeySequence::Redo,           QKeySequence::SelectAll,
        QKeySequence::Delete,         QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord};
    const bool taken = std::any_of(std::begin(ours), std::end(ours),
                                   [key](auto standard) { return key->matches(standard); });
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    return taken || (plain && !key->text().isEmpty() && key->text()[0].isPrint());
}

void TextPaneControl::InputMethod(QInputMethodEvent* event) {
    preedit_ = readOnly_ ? QString() : event->preeditString();
    if (!readOnly_ && !event->commitString().isEmpty()) Type(event->commitString());
    view_.Repaint();
}
