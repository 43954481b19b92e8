// A control on screen: it owns one Qt widget and places it inside its parent control.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/Anchors.h"
#include "platform/TComponent.h"

namespace Quillmere {

class TControl : public TComponent {
  public:
    ~TControl() override;

    QWidget* Widget() const { return widget_; }

    void SetBounds(int left, int top, int width, int height);
    // Where the control stands now, in its parent.
    int Left() const { return widget_->x(); }
    int Top() const { return widget_->y(); }
    int Width() const { return widget_->width(); }
    int Height() const { return widget_->height(); }

    // Anchored to left and right, a control widens with its parent; to right only, it moves
    // with the parent's right edge; the same holds for top and bottom.
    void SetAnchors(TAnchors anchors);

    bool Enabled() const;
    void SetEnabled(bool enabled);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint);
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int tabOrder) { tabOrder_ = tabOrder; }
    void SetFocus();
    bool Focused() const;

    const std::vector<TControl*>& Controls() const { return controls_; }

  protected:
    // `parent` null makes a top-level window; otherwise the parent also owns the control.
    TControl(TControl* parent, QWidget* widget);
    virtual void HintChanged() {}

  private:
    void RememberDistances();
    void FollowParent(int parentWidth, int parentHeight);
    void WatchResizes();

    QPointer<QWidget> widget_;
    TControl* parent_;
    std::vector<TControl*> controls_;
    TAnchors anchors_ = akLeft | akTop;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int rightDistance_ = 0, bottomDistance_ = 0;
    bool watchingResizes_ = false;
    std::string hint_;
    int tabOrder_ = 0;
};

}  // namespace Quillmere
