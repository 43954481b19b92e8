// The content pane's keys and input methods.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>
#include <iterator>

#include "platform/TextLayout.h"
#include "platform/TextPaneControl.h"
#include "platform/TextPaneInput.h"

namespace Quillmere {

namespace {

// Ctrl+K deletes to the end of the line whatever the desktop's key scheme says.
bool deletesToLineEnd(const QKeyEvent* event) {
    return event->matches(QKeySequence::DeleteEndOfLine) ||
           (event->key() == Qt::Key_K && event->modifiers() == Qt::ControlModifier);
}

// Ctrl+Y redoes beside the desktop's own redo key: the plain X11 key scheme has only
// Ctrl+Shift+Z.
bool redoes(const QKeyEvent* event) {
    return event->matches(QKeySequence::Redo) ||
           (event->key() == Qt::Key_Y &&
            (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier);
}

}  // namespace

bool TextPaneControl::HandleEditKey(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const std::size_t from = SelectionStart();
    const std::size_t to = SelectionEnd();
    const bool selection = from != to;
    const EditKind erasing = selection ? EditKind::Other : EditKind::Erasing;
    const bool lineBreak = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                           (modifiers & ~Qt::ShiftModifier) == 0;
    // Copying and selecting all leave the view where it is; every other key the pane takes
    // brings the cursor into sight, whether it changed anything or not.
    if (event->matches(QKeySequence::Copy)) {
        Copy();
        return true;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return true;
    }
    if (readOnly_) {
        return false;
    } else if (event->key() == Qt::Key_Backspace && (modifiers & ~Qt::ShiftModifier) == 0) {
        Edit(selection ? from : text_.Previous(cursor_), to, {}, erasing,
             selection && cursor_ < anchor_);
    } else if (lineBreak) {
        Edit(from, to, "\r\n", EditKind::Other);
    } else if (event->matches(QKeySequence::Undo)) {
        Undo();
    } else if (redoes(event)) {
        Redo();
    } else if (event->matches(QKeySequence::Cut)) {
        Cut();
    } else if (event->matches(QKeySequence::Paste)) {
        // Ctrl+Shift+Insert, where it pastes, takes the primary selection.
        Paste(event->key() == Qt::Key_Insert &&
              modifiers == (Qt::ControlModifier | Qt::ShiftModifier) &&
              QApplication::clipboard()->supportsSelection());
    } else if (event->matches(QKeySequence::Delete)) {
        Edit(from, selection ? to : text_.Next(cursor_), {}, erasing,
             !selection || cursor_ < anchor_);
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        Edit(from, selection ? to : words_.NextWord(cursor_), {}, EditKind::Other,
             selection && cursor_ < anchor_);
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        Edit(selection ? from : words_.PreviousWord(cursor_), to, {}, EditKind::Other,
             !selection || cursor_ < anchor_);
    } else if (deletesToLineEnd(event)) {
        // From the anchor to the end of the cursor's line.
        const std::size_t end = text_.LineEnd(text_.LineOf(cursor_));
        Edit(std::min(anchor_, end), std::max(anchor_, end), {}, EditKind::Other, end < anchor_);
    } else {
        return false;
    }
    view_.CursorMoved();
    return true;
}

bool TextPaneControl::HandleMove(QKeyEvent* event) {
    enum Move { Character, WordMove, Line, LineEdge, TextEdge, Page };
    struct Binding {
        QKeySequence::StandardKey key;
        Move move;
        bool forward;
        bool select;
    };
    static constexpr Binding bindings[] = {
        {QKeySequence::MoveToNextChar, Character, true, false},
        {QKeySequence::MoveToPreviousChar, Character, false, false},
        {QKeySequence::SelectNextChar, Character, true, true},
        {QKeySequence::SelectPreviousChar, Character, false, true},
        {QKeySequence::MoveToNextWord, WordMove, true, false},
        {QKeySequence::MoveToPreviousWord, WordMove, false, false},
        {QKeySequence::SelectNextWord, WordMove, true, true},
        {QKeySequence::SelectPreviousWord, WordMove, false, true},
        {QKeySequence::MoveToNextLine, Line, true, false},
        {QKeySequence::MoveToPreviousLine, Line, false, false},
        {QKeySequence::SelectNextLine, Line, true, true},
        {QKeySequence::SelectPreviousLine, Line, false, true},
        {QKeySequence::MoveToEndOfLine, LineEdge, true, false},
        {QKeySequence::MoveToStartOfLine, LineEdge, false, false},
        {QKeySequence::SelectEndOfLine, LineEdge, true, true},
        {QKeySequence::SelectStartOfLine, LineEdge, false, true},
        {QKeySequence::MoveToEndOfBlock, LineEdge, true, false},
        {QKeySequence::MoveToStartOfBlock, LineEdge, false, false},
        {QKeySequence::SelectEndOfBlock, LineEdge, true, true},
        {QKeySequence::SelectStartOfBlock, LineEdge, false, true},
        {QKeySequence::MoveToEndOfDocument, TextEdge, true, false},
        {QKeySequence::MoveToStartOfDocument, TextEdge, false, false},
        {QKeySequence::SelectEndOfDocument, TextEdge, true, true},
        {QKeySequence::SelectStartOfDocument, TextEdge, false, true},
        {QKeySequence::MoveToNextPage, Page, true, false},
        {QKeySequence::MoveToPreviousPage, Page, false, false},
        {QKeySequence::SelectNextPage, Page, true, true},
        {QKeySequence::SelectPreviousPage, Page, false, true},
    };
    const auto found = std::find_if(std::begin(bindings), std::end(bindings),
                                    [event](const Binding& b) { return event->matches(b.key); });
    if (found == std::end(bindings)) return false;
    const bool forward = found->forward;
    const bool select = found->select;
    const std::size_t line = text_.LineOf(cursor_);
    switch (found->move) {
        case Character:
            // Without Shift, a move from a selection goes to its start or end.
            if (anchor_ != cursor_ && !select) {
                MoveCursor(forward ? SelectionEnd() : SelectionStart(), false);
            } else {
                MoveCursor(forward ? text_.Next(cursor_) : text_.Previous(cursor_), select);
            }
            break;
        case WordMove:
            MoveCursor(forward ? words_.NextWord(cursor_) : words_.PreviousWord(cursor_), select);
            break;
        case Line: {
            const bool edge = forward ? line + 1 == text_.LineCount() : line == 0;
            if (edge) {
                // Selecting on from the first or the last line goes to the text's start or end.
                if (select) MoveCursor(forward ? text_.Size() : 0, true);
                break;
            }
            if (goalX_ < 0) goalX_ = layout_.XOf(cursor_);
            MoveCursor(layout_.PositionAtX(forward ? line + 1 : line - 1, goalX_), select, true);
            break;
        }
        case LineEdge:
            MoveCursor(forward ? text_.LineEnd(line) : text_.LineStart(line), select);
            break;
        case TextEdge:
            MoveCursor(forward ? text_.Size() : 0, select);
            break;
        case Page:
            MovePage(forward, select);
            break;
    }
    view_.CursorMoved();
    return true;
}

void TextPaneControl::MovePage(bool down, bool select) {
    view_.CursorMoved();
    if (!paging_) pageTop_ = view_.LineTop(text_.LineOf(cursor_));
    const int lineHeight = layout_.LineHeight();
    const std::size_t first = view_.FirstVisibleLine();
    const std::size_t last = text_.LineCount() - 1;
    const int height = view_.Height();
    // The top of the view in the first line's terms: the margin above line 0 counts.
    const int margin = view_.LineTop(first);
    int goal = pageTop_;
    if (down) {
        // On to the first line the view did not show whole (the last with the margin below
        // it); at the end, the last line.
        const auto box = [&](std::size_t line) {
            return lineHeight + (line == last ? view_.TextMargin() : 0);
        };
        std::size_t top = first;
        int bottom = box(top);
        bool atEnd = false;
        while (bottom + margin <= height) {
            if (top == last) {
                atEnd = true;
                goal = height - margin;
                break;
            }
            ++top;
            bottom += box(top);
        }
        if (!atEnd) view_.ScrollToLine(top);
    } else {
        // Back by as many lines as the view holds whole.
        std::size_t top = first;
        int above = 0;
        while (above >= -height - margin) {
            if (top == 0) {
                if (margin > 0) goal = 0;  // already at the top: on to the first line
                break;
            }
            --top;
            above -= lineHeight;
        }
        if (above < -height - margin && top + 1 < first) ++top;
        view_.ScrollToLine(top);
    }
    if (goalX_ < 0) goalX_ = layout_.XOf(cursor_);
    std::size_t line = text_.LineOf(cursor_);
    do {
        if (down ? line == last : line == 0) break;
        line = down ? line + 1 : line - 1;
    } while (down ? view_.LineTop(line) < goal : view_.LineTop(line) > goal);
    if (line != text_.LineOf(cursor_)) {
        MoveCursor(layout_.PositionAtX(line, goalX_), select, true);
    }
    paging_ = true;
}

bool TextPaneControl::KeyPress(QKeyEvent* event) {
    if (HandleMove(event) || HandleEditKey(event)) return true;
    // The Tab key moves the focus on; a tab that comes as text alone is typed. Ctrl and
    // Ctrl+Shift type nothing; Ctrl+Alt, which some keyboards give for AltGr, does.
    const QString text = event->text();
    const bool tabKey = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    const bool printable =
        !text.isEmpty() && (QChar::isPrint(text.toUcs4().value(0)) || (text == "\t" && !tabKey));
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool control =
        modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    if (printable && !control) {
        if (!readOnly_) Type(text);
        view_.CursorMoved();
        return true;
    }
    return false;
}

// The editing keys are the pane's while it has the focus, before any shortcut.
bool TextPaneControl::ShortcutOverride(QKeyEvent* key) const {
    const QKeySequence::StandardKey ours[] = {QKeySequence::Copy,
                                              QKeySequence::Cut,
                                              QKeySequence::Paste,
                                              QKeySequence::Undo,
                                              QKeySequence::Redo,
                                              QKeySequence::SelectAll,
                                              QKeySequence::Delete,
                                              QKeySequence::DeleteStartOfWord,
                                              QKeySequence::DeleteEndOfWord,
                                              QKeySequence::DeleteEndOfLine};
    const bool taken = std::any_of(std::begin(ours), std::end(ours),
                                   [key](auto standard) { return key->matches(standard); });
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    return taken || deletesToLineEnd(key) || redoes(key) ||
           (plain && !key->text().isEmpty() && key->text()[0].isPrint());
}

// A commit may replace characters around the cursor, counted from it, within its line.
void TextPaneControl::InputMethod(QInputMethodEvent* event) {
    preedit_ = readOnly_ ? QString() : event->preeditString();
    const QString& commit = event->commitString();
    if (!readOnly_ && event->replacementLength() > 0 && anchor_ == cursor_) {
        const std::size_t line = text_.LineOf(cursor_);
        const auto within = [&](long long position) {
            return static_cast<std::size_t>(
                std::clamp<long long>(position, static_cast<long long>(text_.LineStart(line)),
                                      static_cast<long long>(text_.LineEnd(line))));
        };
        const std::size_t from =
            within(static_cast<long long>(cursor_) + event->replacementStart());
        const std::size_t to = within(static_cast<long long>(from) + event->replacementLength());
        Edit(from, to, EnteredBytes(commit), EditKind::Other, false);
    } else if (!readOnly_ && !commit.isEmpty()) {
        Type(commit);
    }
    view_.Repaint();
}

}  // namespace Quillmere
