// The content pane's mouse: clicks, double and triple clicks, selecting by dragging, the middle
// button's paste; and text dragged in from elsewhere.
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/DragLoop.h"
#include "platform/TextLayout.h"
#include "platform/TextPaneControl.h"
#include "platform/TextPaneInput.h"

namespace Quillmere {

// Where a point of the view lies on the text as it is scrolled now, so that a click after the
// view scrolled sideways is near a double click by where both fell on the text.
QPoint TextPaneControl::InText(const QPoint& point) const {
    return {static_cast<int>(std::lround(view_.XInLine(point))),
            point.y() - view_.LineTop(view_.FirstVisibleLine())};
}

void TextPaneControl::PlaceCursor(std::size_t position, bool keepInSight) {
    clickedWord_ = clickedLine_ = None;
    if (position != cursor_) paging_ = false;
    cursor_ = anchor_ = position;
    goalX_ = -1;
    view_.CursorMoved(keepInSight);
}

// A press on the selection may start dragging it; a third click selects the line and its line
// break; Shift extends the selection, by words or lines after a double or triple click.
void TextPaneControl::MousePress(QMouseEvent* event) {
    view_.Widget()->setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    pressPoint_ = InText(point);
    mightStartDrag_ = false;
    if (event->button() != Qt::LeftButton) return;
    mousePressed_ = true;
    lastMouse_ = point;
    if (tripleClick_.isActive() &&
        (InText(point) - tripleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
        tripleClick_.stop();
        const std::size_t line = text_.LineOf(cursor_);
        clickedLine_ = {text_.LineStart(line), text_.Next(text_.LineEnd(line))};
        clickedLineX_ = layout_.XOf(clickedLine_.second);
        anchor_ = clickedLine_.first;
        MoveCursor(clickedLine_.second, true);
        return;
    }
    const std::size_t position = view_.PositionAt(point);
    if (event->modifiers() == Qt::ShiftModifier) {
        if (clickedLine_.first != clickedLine_.second) {
            ExtendByLines(position);
        } else if (clickedWord_.first != clickedWord_.second) {
            ExtendByWords(position, point);
        } else {
            MoveCursor(position, true);
        }
        view_.CursorMoved();
        return;
    }
    if (anchor_ != cursor_ && position >= SelectionStart() && position <= SelectionEnd()) {
        mightStartDrag_ = true;
        return;
    }
    PlaceCursor(position, true);
}

void TextPaneControl::MouseMove(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint point = event->position().toPoint();
    if (mightStartDrag_) {
        if ((InText(point) - pressPoint_).manhattanLength() > QApplication::startDragDistance()) {
            StartDrag();
        }
        return;
    }
    const bool byLines = clickedLine_.first != clickedLine_.second;
    const bool byWords = clickedWord_.first != clickedWord_.second;
    if (readOnly_ && !mousePressed_ && !byLines && !byWords) return;
    lastMouse_ = point;
    const std::size_t position = view_.PositionAt(point);
    if (byLines) {
        ExtendByLines(position);
    } else if (byWords) {
        ExtendByWords(position, point);
    } else if (mousePressed_) {
        cursor_ = position;
        goalX_ = -1;
        paging_ = false;
    }
    view_.CursorMoved(false);
    if (view_.Shows(point)) {
        autoScroll_.stop();
    } else if (!autoScroll_.isActive()) {
        autoScroll_.start(50, view_.Widget());
    }
}

void TextPaneControl::MouseRelease(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (mightStartDrag_ && event->button() == Qt::LeftButton) {
        // A click on the selection that dragged nothing puts the cursor there; the word or
        // line a double or triple click selected still guides Shift+clicks.
        mousePressed_ = false;
        const auto [word, line] = std::pair(clickedWord_, clickedLine_);
        PlaceCursor(view_.PositionAt(point), false);
        std::tie(clickedWord_, clickedLine_) = std::pair(word, line);
    }
    if (mousePressed_) {
        mousePressed_ = false;
        SetPrimarySelection();
    } else if (event->button() == Qt::MiddleButton && !readOnly_ &&
               QApplication::clipboard()->supportsSelection()) {
        const auto [word, line] = std::pair(clickedWord_, clickedLine_);
        PlaceCursor(view_.PositionAt(point), true);
        std::tie(clickedWord_, clickedLine_) = std::pair(word, line);
        const QString pasted = QApplication::clipboard()->text(QClipboard::Selection);
        if (!pasted.isEmpty()) Edit(cursor_, cursor_, EnteredBytes(pasted), EditKind::Other);
    }
    if (autoScroll_.isActive()) {
        autoScroll_.stop();
        view_.CursorMoved();
    }
}

// Within the word first selected, that word; elsewhere, when the pointer is over a word, up to
// that word's nearer edge; between words, nothing changes.
void TextPaneControl::ExtendByWords(std::size_t position, const QPoint& point) {
    const auto [first, second] = clickedWord_;
    if (position >= first && position <= second) {
        // Back to the word as it was selected, up and down moves keeping to where it ended then.
        anchor_ = first;
        cursor_ = second;
        goalX_ = clickedWordX_;
        return;
    }
    const std::size_t start = words_.StartOfWord(position);
    if (start == WordMotion::Nowhere) return;
    const std::size_t end = words_.EndOfWord(start);
    if (end == WordMotion::Nowhere || end == start) return;
    const double x = view_.XInLine(point);
    const double startX = layout_.XOf(start);
    const double endX = layout_.XOf(end);
    if (x < startX || x > endX) return;
    anchor_ = position < second ? second : first;
    cursor_ = x - startX < endX - x ? start : end;
    goalX_ = -1;
}

void TextPaneControl::ExtendByLines(std::size_t position) {
    const auto [first, second] = clickedLine_;
    const std::size_t line = text_.LineOf(position);
    if (position >= first && position <= second) {
        anchor_ = first;
        cursor_ = second;
        goalX_ = clickedLineX_;
        return;
    }
    if (position < second) {
        anchor_ = second;
        cursor_ = text_.LineStart(line);
    } else {
        anchor_ = first;
        cursor_ = text_.Next(text_.LineEnd(line));
    }
    goalX_ = -1;
}

void TextPaneControl::MouseDoubleClick(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    mightStartDrag_ = false;
    const QPoint point = event->position().toPoint();
    const std::size_t position = view_.PositionAt(point);
    cursor_ = anchor_ = position;
    const std::size_t line = text_.LineOf(position);
    if (text_.LineStart(line) != text_.LineEnd(line)) {
        std::tie(anchor_, cursor_) = words_.WordAround(position);
    }
    clickedWord_ = {anchor_, cursor_};
    clickedWordX_ = layout_.XOf(cursor_);
    goalX_ = -1;
    paging_ = false;
    tripleClickPoint_ = InText(point);
    tripleClick_.start(QApplication::doubleClickInterval(), view_.Widget());
    view_.CursorMoved(false);
    SetPrimarySelection();
}

// The selection dragged elsewhere in the pane moves there (Ctrl held: is copied there); dragged
// out, it goes to where it is dropped, moved unless the pane is read-only.
void TextPaneControl::StartDrag() {
    mousePressed_ = false;
    auto* drag = new QDrag(view_.Widget());
    auto* data = new QMimeData;
    data->setText(SelectedText());
    drag->setMimeData(data);
    ownDrag_ = true;
    droppedHere_ = false;
    const Qt::DropActions actions =
        readOnly_ ? Qt::DropActions(Qt::CopyAction) : Qt::CopyAction | Qt::MoveAction;
    const Qt::DropAction done =
        RunDrag(*drag, actions, readOnly_ ? Qt::CopyAction : Qt::MoveAction);
    ownDrag_ = false;
    if (done == Qt::MoveAction && !droppedHere_) DeleteSelection();
}

bool TextPaneControl::Timer(int id) {
    if (id == tripleClick_.timerId()) {
        tripleClick_.stop();
    } else if (id == dragScroll_.timerId()) {
        ScrollForDrag();
    } else if (id == autoScroll_.timerId()) {
        view_.ScrollTowards(lastMouse_);
        QMouseEvent moved(QEvent::MouseMove, lastMouse_, view_.Widget()->mapToGlobal(lastMouse_),
                          Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        MouseMove(&moved);
    } else {
        return false;
    }
    return true;
}

// Text dragged in is taken where it is dropped, into an editable pane only: from elsewhere as a
// copy, from the pane itself as a move unless Ctrl is held. Files dropped on the window never
// reach the pane.
namespace {

bool takesDrop(bool readOnly, const QDropEvent* event) {
    return !readOnly && event->mimeData()->hasText() && (event->possibleActions() & Qt::CopyAction);
}

}  // namespace

Qt::DropAction TextPaneControl::DropAction(const QDropEvent* event) const {
    const bool move = ownDrag_ && !(event->modifiers() & Qt::ControlModifier) &&
                      (event->possibleActions() & Qt::MoveAction);
    return move ? Qt::MoveAction : Qt::CopyAction;
}

void TextPaneControl::DragEnter(QDragEnterEvent* event) {
    if (!takesDrop(readOnly_, event)) {
        event->ignore();
        return;
    }
    event->setDropAction(DropAction(event));
    event->accept();
}

void TextPaneControl::DragMove(QDragMoveEvent* event) {
    if (!takesDrop(readOnly_, event)) {
        event->ignore();
        DragLeave();
        return;
    }
    dragPoint_ = event->position().toPoint();
    dropAt_ = view_.PositionAt(dragPoint_);
    event->setDropAction(DropAction(event));
    event->accept();
    view_.Repaint();
    if (!dragScroll_.isActive()) dragScroll_.start(100, view_.Widget());
}

// Within a band along each edge (20 pixels, or a third of the view when it is small), the view
// moves that way, sooner the nearer the edge.
void TextPaneControl::ScrollForDrag() {
    const int width = view_.Width();
    const int height = view_.Height();
    const int acrossBand = std::min(width / 3, 20);
    const int downBand = std::min(height / 3, 20);
    const QPoint at = dragPoint_;
    const int intoTop = downBand - at.y();
    const int intoBottom = at.y() - (height - 1 - downBand);
    const int intoLeft = acrossBand - at.x();
    const int intoRight = at.x() - (width - 1 - acrossBand);
    const int deepest = std::max({intoTop, intoBottom, intoLeft, intoRight});
    if (deepest < 0) {
        dragScroll_.start(100, view_.Widget());
        return;
    }
    const int depth = std::max(deepest, 7);
    dragScroll_.start(4900 / (depth * depth), view_.Widget());
    const QPoint towards(intoLeft > 0    ? -1
                         : intoRight > 0 ? width
                                         : at.x(),
                         intoTop > 0      ? -1
                         : intoBottom > 0 ? height
                                          : at.y());
    view_.ScrollTowards(towards);
    dropAt_ = view_.PositionAt(dragPoint_);
    view_.Repaint();
}

void TextPaneControl::DragLeave() {
    dragScroll_.stop();
    if (dropAt_ == std::string::npos) return;
    dropAt_ = std::string::npos;
    view_.Repaint();
}

void TextPaneControl::Drop(QDropEvent* event) {
    DragLeave();
    if (!takesDrop(readOnly_, event)) {
        event->ignore();
        return;
    }
    const std::size_t at = view_.PositionAt(event->position().toPoint());
    const Qt::DropAction action = DropAction(event);
    event->setDropAction(action);
    event->accept();
    view_.Widget()->setFocus(Qt::OtherFocusReason);
    droppedHere_ = ownDrag_;
    const std::string bytes = EnteredBytes(event->mimeData()->text());
    if (action == Qt::CopyAction) {
        PlaceCursor(at, false);
        Edit(at, at, bytes, EditKind::Other);
        return;
    }
    // One step: out of the selection, in where it was dropped.
    const std::size_t from = SelectionStart();
    const std::size_t to = SelectionEnd();
    const std::size_t landing = at >= to ? at - (to - from) : std::min(at, from);
    history_.RecordMove(from, text_.Copy(from, to), at, bytes, cursor_ < anchor_);
    Apply(from, to, {});
    Apply(landing, landing, bytes);
    EditDone(landing + bytes.size());
}

}  // namespace Quillmere
