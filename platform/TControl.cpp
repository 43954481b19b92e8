/*
 * Ties each control to one Qt widget and re-places the controls inside it when that widget changes
 * size. SetBounds and SetAnchors record the distances to the parent's right and bottom edges. A
 * resize event on the parent's widget then has each child work out its geometry from those
 * recorded numbers.
 */
#include "platform/TControl.h"

#include <QEvent>
#include <QResizeEvent>
#include <algorithm>

#include "platform/AnsiText.h"

namespace Quillmere {

namespace {

// Tells a control when its widget was resized, so that the controls inside follow.
class ResizeWatcher : public QObject {
  public:
    // As a child of the widget, the watcher is deleted along with it.
    ResizeWatcher(QWidget* widget, std::function<void(QSize)> resized)
        : QObject(widget), resized_(std::move(resized)) {
        widget->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == parent()) {
            resized_(static_cast<QResizeEvent*>(event)->size());
        }
        // False lets the widget handle the event as usual.
        return false;
    }

  private:
    std::function<void(QSize)> resized_;
};

}  // namespace

TControl::TControl(TControl* parent, QWidget* widget)
    : TComponent(parent), widget_(widget), parent_(parent) {
    if (parent_ == nullptr) return;
    widget_->setParent(parent_->Widget());
    parent_->controls_.push_back(this);
    parent_->WatchResizes();
    tabOrder_ = static_cast<int>(parent_->controls_.size()) - 1;
}

TControl::~TControl() {
    // The controls inside go first, each taking its own widget with it.
    DestroyComponents();
    // Leaves the parent's list before the widget is deleted, so that a later resize cannot reach
    // this control.
    if (parent_ != nullptr) std::erase(parent_->controls_, this);
    if (widget_ != nullptr) {
        // The derived part of this object is already gone, so a signal must not start one of its
        // handlers.
        widget_->blockSignals(true);
        delete widget_;
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    widget_->setGeometry(left, top, width, height);
    RememberDistances();
}

void TControl::SetAnchors(TAnchors anchors) {
    anchors_ = anchors;
    RememberDistances();
}

void TControl::RememberDistances() {
    if (parent_ == nullptr) return;
    const QSize parentSize = parent_->Widget()->size();
    rightDistance_ = parentSize.width() - (left_ + width_);
    bottomDistance_ = parentSize.height() - (top_ + height_);
}

// Works from the bounds given to SetBounds and never writes back to them, so repeated resizes do
// not add up errors. With left 10, width 100 and a parent 400 wide, the right distance is 290. At
// 500, anchoring left and right gives width 200; anchoring right only gives left 110.
void TControl::FollowParent(int parentWidth, int parentHeight) {
    int left = left_, width = width_, top = top_, height = height_;
    if ((anchors_ & akRight) != 0) {
        if ((anchors_ & akLeft) != 0) {
            width = std::max(0, parentWidth - left_ - rightDistance_);
        } else {
            left = parentWidth - rightDistance_ - width_;
        }
    }
    if ((anchors_ & akBottom) != 0) {
        if ((anchors_ & akTop) != 0) {
            height = std::max(0, parentHeight - top_ - bottomDistance_);
        } else {
            top = parentHeight - bottomDistance_ - height_;
        }
    }
    widget_->setGeometry(left, top, width, height);
}

void TControl::WatchResizes() {
    // One watcher serves all children; a second would place each of them twice.
    if (watchingResizes_) return;
    watchingResizes_ = true;
    new ResizeWatcher(widget_, [this](QSize size) {
        for (TControl* control : controls_) control->FollowParent(size.width(), size.height());
    });
}

bool TControl::Enabled() const { return widget_->isEnabled(); }
void TControl::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }

void TControl::SetHint(const std::string& hint) {
    hint_ = hint;
    widget_->setToolTip(AnsiToQString(hint));
    HintChanged();
}

void TControl::SetFocus() { widget_->setFocus(Qt::OtherFocusReason); }
bool TControl::Focused() const { return widget_->hasFocus(); }

}  // namespace Quillmere
