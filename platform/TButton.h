// A push button; OnClick runs when the user presses it: a click, or Space, Enter or Return while
// it has the focus.
#pragma once

#include <QPushButton>
#include <string>

#include "platform/TControl.h"

namespace Quillmere {

class TButton : public TControl {
  public:
    explicit TButton(TControl* parent);
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    // Presses the button as the user would, when it is enabled.
    void Click();
    TNotifyEvent OnClick;

  private:
    QPushButton* button_;
};

}  // namespace Quillmere
