#include "platform/TextPaneControl.h"

#include <QApplication>
#include <QClipboard>
#include <utility>

#include "platform/AnsiText.h"
#include "platform/TextLayout.h"
#include "platform/TextPaneInput.h"

namespace Quillmere {

std::string EnteredBytes(QString text) {
    // Pairs must go first, or each CR LF would become two breaks: "a\r\nb\rc" becomes "a\nb\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    // The stand-ins of a lone CR or LF come in as line breaks too: the file knows no other.
    text.replace(QChar(0x240D), u'\n').replace(QChar(0x240A), u'\n');
    return PaneTextToAnsi(text);
}

namespace {

// Where a range the mouse selected goes when bytes [at, at + removed) give way to `inserted`
// bytes: it keeps to its text, and what is inserted at or before an end pushes that end on.
void follow(std::pair<std::size_t, std::size_t>& range, std::size_t at, std::size_t removed,
            std::size_t inserted, bool pushes) {
    // First the removal: a position inside the removed bytes falls back to `at`, a later one moves
    // back. Then the insertion. With [2, 4) replaced by 3 bytes, the range [4, 8) becomes [5, 9);
    // without `pushes` its start stays at 2, and the new bytes join it.
    const auto moved = [&](std::size_t position) {
        const std::size_t kept = position < at             ? position
                                 : position < at + removed ? at
                                                           : position - removed;
        return kept < at || (kept == at && !pushes) ? kept : kept + inserted;
    };
    range = {moved(range.first), moved(range.second)};
}

}  // namespace

TextPaneControl::TextPaneControl(View& view, LineText& text, const TextLayout& layout)
    : view_(view), layout_(layout), text_(text), words_(text, layout.Kinds()) {}

// ---------------------------------------------------------------------------------------------
// Text and edits

void TextPaneControl::SetBytes(std::string_view bytes) {
    text_.Reset(bytes);
    TextReplaced();
}

void TextPaneControl::TextReplaced() {
    preedit_.clear();
    cursor_ = anchor_ = 0;
    goalX_ = -1;
    paging_ = false;
    clickedWord_ = clickedLine_ = None;
    history_.Clear(text_.Size());
}

void TextPaneControl::Apply(std::size_t from, std::size_t to, const std::string& bytes,
                            bool pushes) {
    // The view has to hear of the change while the old bytes are still there.
    view_.WillReplace(from, to, bytes);
    view_.Replaced(text_.Replace(from, to, bytes));
    follow(clickedWord_, from, to - from, bytes.size(), pushes);
    follow(clickedLine_, from, to - from, bytes.size(), pushes);
}

void TextPaneControl::Edit(std::size_t from, std::size_t to, std::string bytes, EditKind kind,
                           std::optional<bool> removedAhead) {
    if (readOnly_ || (from == to && bytes.empty())) return;
    std::string removed = text_.Copy(from, to);
    const bool ahead = removedAhead.value_or(cursor_ < anchor_);
    const std::size_t end = from + bytes.size();
    Apply(from, to, bytes);
    // The history takes the bytes over: a large paste is held twice, never three times.
    history_.Record(from, std::move(removed), std::move(bytes), kind, ahead);
    EditDone(end);
}

void TextPaneControl::EditDone(std::size_t cursor) {
    cursor_ = anchor_ = text_.Valid(cursor);
    // -1 means no x is kept, so the next up or down move starts from the cursor's own.
    goalX_ = -1;
    paging_ = false;
    view_.CursorMoved();
    view_.Edited();
}

void TextPaneControl::Undo() {
    if (readOnly_ || !history_.CanUndo()) return;
    const EditStep& step = history_.Undo();
    // Each splice goes back in one replacement: a shorter text in between would pull the view up.
    for (auto splice = step.splices.rbegin(); splice != step.splices.rend(); ++splice) {
        Apply(splice->at, splice->at + splice->inserted.size(), splice->removed,
              !splice->removedAhead);
    }
    EditDone(step.cursorAfterUndo);
}

void TextPaneControl::Redo() {
    if (readOnly_ || !history_.CanRedo()) return;
    const EditStep& step = history_.Redo();
    for (const Splice& splice : step.splices) {
        Apply(splice.at, splice.at + splice.removed.size(), splice.inserted);
    }
    EditDone(step.cursorAfterRedo);
}

void TextPaneControl::Type(const QString& text) {
    const bool selection = anchor_ != cursor_;
    Edit(SelectionStart(), SelectionEnd(), EnteredBytes(text),
         selection ? EditKind::Other : EditKind::Typing);
}

void TextPaneControl::DeleteSelection() {
    // With nothing selected the range is empty and Edit returns without recording anything.
    Edit(SelectionStart(), SelectionEnd(), {}, EditKind::Other);
}

// ---------------------------------------------------------------------------------------------
// The cursor and the selection

void TextPaneControl::SetSelection(std::size_t anchor, std::size_t cursor) {
    // The anchor is set first, and `select` keeps MoveCursor from overwriting it with the cursor.
    anchor_ = text_.Valid(anchor);
    MoveCursor(text_.Valid(cursor), true);
}

void TextPaneControl::SelectAll() {
    anchor_ = 0;
    if (cursor_ != text_.Size()) paging_ = false;
    cursor_ = text_.Size();
    goalX_ = -1;
    // MoveCursor is not used here because it would scroll the view to the cursor.
    view_.CursorMoved(false);
    SetPrimarySelection();
}

void TextPaneControl::PlaceSelection(std::size_t anchor, std::size_t cursor) {
    anchor_ = text_.Valid(anchor);
    cursor_ = text_.Valid(cursor);
    goalX_ = -1;
    paging_ = false;
}

void TextPaneControl::MoveCursor(std::size_t position, bool select, bool keepGoal) {
    // Paging goes on only while the cursor stays where the last page move left it; MovePage sets
    // the flag again after its own move.
    if (position != cursor_) paging_ = false;
    cursor_ = position;
    if (!select) anchor_ = position;
    // Up and down moves keep the goal, so the cursor returns to its old x after crossing a shorter
    // line.
    if (!keepGoal) goalX_ = -1;
    view_.CursorMoved();
    if (select) SetPrimarySelection();
}

QString TextPaneControl::SelectedText() const {
    return AnsiToPaneText(text_.Copy(SelectionStart(), SelectionEnd()));
}

// ---------------------------------------------------------------------------------------------
// The clipboard

void TextPaneControl::Copy() const {
    if (anchor_ != cursor_) QApplication::clipboard()->setText(SelectedText());
}

void TextPaneControl::Cut() {
    if (readOnly_ || anchor_ == cursor_) return;
    // Copy has to come first, as deleting collapses the selection.
    Copy();
    DeleteSelection();
}

void TextPaneControl::Paste(bool primary) {
    const QString pasted =
        QApplication::clipboard()->text(primary ? QClipboard::Selection : QClipboard::Clipboard);
    // Without the check for empty text, pasting from a clipboard that holds none would delete the
    // selection.
    if (readOnly_ || pasted.isEmpty()) return;
    Edit(SelectionStart(), SelectionEnd(), EnteredBytes(pasted), EditKind::Other);
}

// On systems with a primary selection, what is selected is offered there for a middle click.
void TextPaneControl::SetPrimarySelection() const {
    QClipboard* clipboard = QApplication::clipboard();
    // Collapsing the selection leaves the text offered earlier in place.
    if (anchor_ != cursor_ && clipboard->supportsSelection())
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

}  // namespace Quillmere
