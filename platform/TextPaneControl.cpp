#include "platform/TextPaneControl.h"

#include <QApplication>
#include <QClipboard>
#include <utility>

#include "platform/AnsiText.h"
#include "platform/TextLayout.h"
#include "platform/TextPaneInput.h"

std::string EnteredBytes(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    return PaneTextToAnsi(text);
}

TextPaneControl::TextPaneControl(View& view, LineText& text, const TextLayout& layout)
    : view_(view), layout_(layout), text_(text), words_(text, layout.Kinds()) {}

// ---------------------------------------------------------------------------------------------
// Text and edits

void TextPaneControl::SetBytes(std::string bytes) {
    text_.Reset(std::move(bytes));
    preedit_.clear();
    cursor_ = anchor_ = 0;
    goalX_ = -1;
    history_.Clear();
}

void TextPaneControl::Apply(std::size_t from, std::size_t to, const std::string& bytes) {
    view_.WillReplace(from, to, bytes);
    view_.Replaced(text_.Replace(from, to, bytes));
}

void TextPaneControl::Edit(std::size_t from, std::size_t to, std::string bytes, bool typing) {
    if (readOnly_ || (from == to && bytes.empty())) return;
    history_.Record(from, text_.Bytes().substr(from, to - from), bytes, anchor_, cursor_, typing);
    Apply(from, to, bytes);
    cursor_ = anchor_ = text_.Valid(from + bytes.size());
    goalX_ = -1;
    view_.CursorMoved();
    view_.Edited();
}

void TextPaneControl::Undo() {
    if (readOnly_ || !history_.CanUndo()) return;
    const EditStep& step = history_.Undo();
    Apply(step.at, step.at + step.inserted.size(), step.removed);
    anchor_ = text_.Valid(step.anchorBefore);
    cursor_ = text_.Valid(step.cursorBefore);
    goalX_ = -1;
    view_.CursorMoved();
    view_.Edited();
}

void TextPaneControl::Redo() {
    if (readOnly_ || !history_.CanRedo()) return;
    const EditStep& step = history_.Redo();
    Apply(step.at, step.at + step.removed.size(), step.inserted);
    cursor_ = anchor_ = text_.Valid(step.at + step.inserted.size());
    goalX_ = -1;
    view_.CursorMoved();
    view_.Edited();
}

void TextPaneControl::Type(const QString& text) {
    Edit(SelectionStart(), SelectionEnd(), EnteredBytes(text), true);
}

void TextPaneControl::DeleteSelection() { Edit(SelectionStart(), SelectionEnd(), {}, false); }

// ---------------------------------------------------------------------------------------------
// The cursor and the selection

void TextPaneControl::SetSelection(std::size_t anchor, std::size_t cursor) {
    anchor_ = text_.Valid(anchor);
    MoveCursor(text_.Valid(cursor), true);
}

void TextPaneControl::PlaceSelection(std::size_t anchor, std::size_t cursor) {
    anchor_ = text_.Valid(anchor);
    cursor_ = text_.Valid(cursor);
    goalX_ = -1;
    history_.BreakTyping();
}

void TextPaneControl::MoveCursor(std::size_t position, bool select, bool keepGoal) {
    cursor_ = position;
    if (!select) anchor_ = position;
    if (!keepGoal) goalX_ = -1;
    history_.BreakTyping();
    view_.CursorMoved();
    if (select) SetPrimarySelection();
}

QString TextPaneControl::SelectedText() const {
    return AnsiToPaneText(
        text_.Bytes().substr(SelectionStart(), SelectionEnd() - SelectionStart()));
}

// ---------------------------------------------------------------------------------------------
// The clipboard

void TextPaneControl::Copy() const {
    if (anchor_ != cursor_) QApplication::clipboard()->setText(SelectedText());
}

void TextPaneControl::Cut() {
    if (readOnly_ || anchor_ == cursor_) return;
    Copy();
    DeleteSelection();
}

void TextPaneControl::Paste() {
    const QString pasted = QApplication::clipboard()->text();
    if (readOnly_ || pasted.isEmpty()) return;
    Edit(SelectionStart(), SelectionEnd(), EnteredBytes(pasted), false);
}

// On systems with a primary selection, what is selected is offered there for a middle click.
void TextPaneControl::SetPrimarySelection() const {
    QClipboard* clipboard = QApplication::clipboard();
    if (anchor_ != cursor_ && clipboard->supportsSelection())
        clipboard->setText(SelectedText(), QClipboard::Selection);
}
