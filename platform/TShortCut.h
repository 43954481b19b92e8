// A key that runs a command: OnExecute runs through the dispatch point when the key is pressed
// anywhere in the window of its control while that window is active, or, scoped to the control,
// only while the control has the focus. The keys are spelt as "Ctrl+Shift+S", "F3", "Del".
#pragma once

#include <QPointer>
#include <QShortcut>
#include <string>

#include "platform/TComponent.h"

namespace Quillmere {

class TControl;

enum class ShortCutScope { Window, Control };

class TShortCut : public TComponent {
  public:
    TShortCut(TControl* control, const std::string& keys,
              ShortCutScope scope = ShortCutScope::Window);
    ~TShortCut() override;

    // The keys as given.
    const std::string& Keys() const { return keys_; }
    QShortcut* Shortcut() const { return shortcut_; }

    TNotifyEvent OnExecute;

  private:
    std::string keys_;
    QPointer<QShortcut> shortcut_;
};

}  // namespace Quillmere
