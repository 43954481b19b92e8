// One item of a popup menu; OnClick runs when the user chooses it.
#pragma once

#include <QAction>
#include <string>

#include "platform/TComponent.h"

namespace Quillmere {

class TPopupMenu;

class TMenuItem : public TComponent {
  public:
    explicit TMenuItem(TPopupMenu* menu);
    ~TMenuItem() override;

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    // Shows `keys` (as "Del") beside the caption; the key itself is the window's (TShortCut).
    void SetShortCutText(const std::string& keys);

    QAction* Action() const { return action_; }

    TNotifyEvent OnClick;

  private:
    QAction* action_;
};

}  // namespace Quillmere
