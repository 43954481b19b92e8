// The content pane's mouse: clicks, double and triple clicks, selecting by dragging, the middle
// button's paste; and text dragged in from elsewhere.
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>

#include "platform/TextPaneControl.h"
#include "platform/TextPaneInput.h"

void TextPaneControl::MousePress(QMouseEvent* event) {
    view_.Widget()->setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    wordStart_ = wordEnd_ = std::string::npos;
    if (event->button() == Qt::LeftButton && tripleClick_.isActive() &&
        (point - lastMouse_).manhattanLength() < QApplication::startDragDistance()) {
        tripleClick_.stop();
        const std::size_t line = text_.LineOf(view_.PositionAt(point));
        anchor_ = text_.LineStart(line);
        MoveCursor(text_.LineEnd(line), true);
    } else if (event->button() == Qt::LeftButton) {
        MoveCursor(view_.PositionAt(point), event->modifiers() & Qt::ShiftModifier);
        selectingWithMouse_ = true;
        lastMouse_ = point;
    } else if (event->button() == Qt::MiddleButton && !readOnly_ &&
               QApplication::clipboard()->supportsSelection()) {
        MoveCursor(view_.PositionAt(point), false);
        const QString pasted = QApplication::clipboard()->text(QClipboard::Selection);
        if (!pasted.isEmpty()) Edit(cursor_, cursor_, EnteredBytes(pasted), false);
    }
}

void TextPaneControl::MouseMove(QMouseEvent* event) {
    if (!selectingWithMouse_ || !(event->buttons() & Qt::LeftButton)) return;
    lastMouse_ = event->position().toPoint();
    DragTo(view_.PositionAt(lastMouse_));
    if (view_.Shows(lastMouse_)) {
        autoScroll_.stop();
    } else if (!autoScroll_.isActive()) {
        autoScroll_.start(50, view_.Widget());
    }
}

void TextPaneControl::MouseRelease(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        selectingWithMouse_ = false;
        wordStart_ = wordEnd_ = std::string::npos;
        autoScroll_.stop();
        SetPrimarySelection();
    }
}

void TextPaneControl::DragTo(std::size_t position) {
    if (wordStart_ == std::string::npos) {
        MoveCursor(position, true);
    } else if (position < wordStart_) {
        anchor_ = wordEnd_;
        MoveCursor(words_.WordStart(position), true);
    } else {
        anchor_ = wordStart_;
        MoveCursor(std::max(wordEnd_, words_.WordEnd(position)), true);
    }
}

void TextPaneControl::MouseDoubleClick(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    lastMouse_ = event->position().toPoint();
    const std::size_t at = view_.PositionAt(lastMouse_);
    wordStart_ = anchor_ = words_.WordStart(at);
    wordEnd_ = words_.WordEnd(at);
    MoveCursor(wordEnd_, true);
    selectingWithMouse_ = true;
    tripleClick_.start(QApplication::doubleClickInterval(), view_.Widget());
}

bool TextPaneControl::Timer(int id) {
    if (id == tripleClick_.timerId()) {
        tripleClick_.stop();
    } else if (id == autoScroll_.timerId()) {
        view_.ScrollTowards(lastMouse_);
        DragTo(view_.PositionAt(lastMouse_));
    } else {
        return false;
    }
    return true;
}

// Text dragged from elsewhere is taken as a copy where it is dropped, into an editable pane
// only; files dropped on the window never reach the pane.
namespace {

bool takesDrop(bool readOnly, const QDropEvent* event) {
    return !readOnly && event->mimeData()->hasText() && (event->possibleActions() & Qt::CopyAction);
}

}  // namespace

void TextPaneControl::DragEnter(QDragEnterEvent* event) {
    if (!takesDrop(readOnly_, event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TextPaneControl::DragMove(QDragMoveEvent* event) {
    if (!takesDrop(readOnly_, event)) {
        event->ignore();
        DragLeave();
        return;
    }
    dropAt_ = view_.PositionAt(event->position().toPoint());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    view_.Repaint();
}

void TextPaneControl::DragLeave() {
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
    event->setDropAction(Qt::CopyAction);
    event->accept();
    view_.Widget()->setFocus(Qt::OtherFocusReason);
    SetSelection(at, at);
    Edit(at, at, EnteredBytes(event->mimeData()->text()), false);
}
