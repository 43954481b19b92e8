#include "platform/TSplitter.h"

#include <QMouseEvent>

#include "platform/Dispatch.h"

namespace Quillmere {

class SplitterBar : public QWidget {
  public:
    explicit SplitterBar(TSplitter* splitter) : splitter_(splitter) {
        setCursor(Qt::SplitHCursor);
        setFocusPolicy(Qt::NoFocus);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        dragging_ = true;
        lastX_ = event->globalPosition().toPoint().x();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!dragging_) return;
        const int x = event->globalPosition().toPoint().x();
        const int before = splitter_->Left();
        splitter_->Dragged(x - lastX_);
        lastX_ += splitter_->Left() - before;
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) dragging_ = false;
    }

  private:
    TSplitter* splitter_;
    bool dragging_ = false;
    int lastX_ = 0;
};

TSplitter::TSplitter(TControl* parent) : TControl(parent, new SplitterBar(this)) {}

void TSplitter::Dragged(int wanted) {
    if (wanted == 0 || !OnMoving) return;
    int made = 0;
    Dispatch([&] { made = OnMoving(wanted); });
    if (made != 0) SetBounds(Left() + made, Top(), Width(), Height());
}

}  // namespace Quillmere
