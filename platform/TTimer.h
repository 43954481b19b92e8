// A timer component: OnTimer runs on the GUI thread every Interval milliseconds while Enabled.
#pragma once

#include <QTimer>

#include "platform/TComponent.h"
#include "platform/TObject.h"

namespace Quillmere {

class TTimer : public TComponent {
  public:
    explicit TTimer(TComponent* owner);
    int Interval() const { return timer_.interval(); }
    void SetInterval(int milliseconds) { timer_.setInterval(milliseconds); }
    bool Enabled() const { return timer_.isActive(); }
    // Enabling a running timer starts its interval again.
    void SetEnabled(bool enabled);
    TNotifyEvent OnTimer;

  private:
    QTimer timer_;
};

}  // namespace Quillmere
