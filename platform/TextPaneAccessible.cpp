/*
 * Presents a TextPane to Qt's accessibility layer as one editable text. Qt speaks in character
 * offsets and the pane in byte positions, so arguments go through Position on the way in and
 * results through Offset on the way out. Nothing is cached: apart from the pane pointer there is
 * no state, and answers are read from the pane at each call. Changes to the cursor and selection
 * go back through the pane's SetSelection.
 */
#include "platform/TextPaneAccessible.h"

#include <QScrollBar>
#include <algorithm>
#include <climits>

#include "platform/AnsiText.h"
#include "platform/TextPane.h"

namespace Quillmere {

namespace {

// The class name Qt passes is ignored because the cast decides, so classes derived from TextPane
// are taken too. Null lets Qt go on to its other factories.
QAccessibleInterface* paneInterface(const QString&, QObject* object) {
    auto* pane = dynamic_cast<TextPane*>(object);
    return pane != nullptr ? new TextPaneAccessible(pane) : nullptr;
}

}  // namespace

void TextPaneAccessible::Install() {
    // A static is initialised once, so repeated calls register the factory a single time.
    static const bool installed = (QAccessible::installFactory(paneInterface), true);
    (void)installed;
}

TextPaneAccessible::TextPaneAccessible(TextPane* pane)
    : QAccessibleWidget(pane, QAccessible::EditableText), pane_(pane) {}

void* TextPaneAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast matters: with two bases, the text interface lies at another address than `this`,
    // and a void pointer cannot be adjusted later.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TextPaneAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !pane_->IsReadOnly();
    state.readOnly = pane_->IsReadOnly();
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString TextPaneAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value) return text(0, characterCount());
    return QAccessibleWidget::text(kind);
}

// Without the clamp a negative offset would wrap to a huge unsigned one. A line break counts once:
// in "ab\r\ncd" offset 3 is byte 4.
std::size_t TextPaneAccessible::Position(int offset) const {
    return pane_->Text().PositionOfCharacter(static_cast<std::size_t>(std::max(0, offset)));
}

int TextPaneAccessible::Offset(std::size_t position) const {
    return pane_->CharacterOffset(position);
}

void TextPaneAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    const std::size_t anchor = pane_->AnchorPosition();
    const std::size_t cursor = pane_->CursorPosition();
    // There is one selection at most, index 0. It is reported in text order, whichever end the
    // cursor is at.
    if (selectionIndex != 0 || anchor == cursor) {
        *startOffset = *endOffset = 0;
        return;
    }
    *startOffset = Offset(std::min(anchor, cursor));
    *endOffset = Offset(std::max(anchor, cursor));
}

int TextPaneAccessible::selectionCount() const {
    return pane_->AnchorPosition() != pane_->CursorPosition() ? 1 : 0;
}

// The pane holds a single selection, so adding one replaces it.
void TextPaneAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void TextPaneAccessible::removeSelection(int selectionIndex) {
    // Collapses the selection onto the cursor, which stays where it is.
    if (selectionIndex == 0) pane_->SetSelection(pane_->CursorPosition(), pane_->CursorPosition());
}

void TextPaneAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0) pane_->SetSelection(Position(startOffset), Position(endOffset));
}

int TextPaneAccessible::cursorPosition() const { return Offset(pane_->CursorPosition()); }

void TextPaneAccessible::setCursorPosition(int position) {
    pane_->SetSelection(Position(position), Position(position));
}

QString TextPaneAccessible::text(int startOffset, int endOffset) const {
    const std::size_t from = Position(startOffset);
    // An end before the start gives empty text: for (5, 2) the range becomes [from, from).
    const std::size_t to = std::max(from, Position(endOffset));
    return AnsiToPaneText(pane_->Text().Copy(from, to));
}

// Lines are read from the line index; the other boundaries by Qt's general rules.
QString TextPaneAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const {
    if (boundaryType != QAccessible::LineBoundary &&
        boundaryType != QAccessible::ParagraphBoundary) {
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    }
    const LineText& text = pane_->Text();
    // In "ab\r\ncd" offset 1 gives [0, 3), break included, and offset 4 gives the last line, [3,
    // 5).
    const std::size_t line = text.LineOf(Position(offset));
    *startOffset = Offset(text.LineStart(line));
    // With its line break, if it has one.
    *endOffset =
        line + 1 < text.LineCount() ? Offset(text.LineStart(line + 1)) : Offset(text.LineEnd(line));
    // The local `text` hides the method, hence `this->`.
    return this->text(*startOffset, *endOffset);
}

// The offset of the end, so the count agrees with the other offsets, not with the bytes.
int TextPaneAccessible::characterCount() const { return Offset(pane_->Text().Size()); }

QRect TextPaneAccessible::characterRect(int offset) const {
    const std::size_t position = Position(offset);
    const LineText& text = pane_->Text();
    QRect box = pane_->CaretRect(position);
    if (position < text.LineEnd(text.LineOf(position))) {
        // To where the next character is drawn: a tab reaches its stop.
        box.setWidth(std::max(1, pane_->CaretRect(position + 1).x() - box.x()));
    } else if (position < text.Size()) {
        // On a line break the next position is on another line, so the width comes from the byte's
        // own advance. At the end of the text the caret's width stands.
        const auto byte = static_cast<unsigned char>(text.At(position));
        box.setWidth(std::max<int>(1, static_cast<int>(pane_->Layout().Advance(byte, 0) / 64)));
    }
    return QRect(pane_->viewport()->mapToGlobal(box.topLeft()), box.size());
}

int TextPaneAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint inView = pane_->viewport()->mapFromGlobal(point);
    // The scroll bars lie outside the viewport, so a point on one gives -1.
    if (!pane_->viewport()->rect().contains(inView)) return -1;
    return Offset(pane_->PositionAt(inView));
}

void TextPaneAccessible::scrollToSubstring(int startIndex, int /*endIndex*/) {
    const std::size_t line = pane_->Text().LineOf(Position(startIndex));
    QScrollBar* vertical = pane_->verticalScrollBar();
    if (line < pane_->FirstVisibleLine() ||
        line >= pane_->FirstVisibleLine() + static_cast<std::size_t>(pane_->VisibleLines())) {
        vertical->setValue(static_cast<int>(std::min<std::size_t>(line, INT_MAX)));
    }
}

QString TextPaneAccessible::attributes(int /*offset*/, int* startOffset, int* endOffset) const {
    // One font and colour throughout.
    *startOffset = 0;
    *endOffset = characterCount();
    // The run spans the whole text whatever the offset, so a caller going run by run is done after
    // one.
    return {};
}

}  // namespace Quillmere
