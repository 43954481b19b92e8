// A context menu; OnPopup runs just before it opens.
#pragma once

#include <QMenu>
#include <QPoint>
#include <QPointer>

#include "platform/TComponent.h"

namespace Quillmere {

class TPopupMenu : public TComponent {
  public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;

    // Runs OnPopup, then opens the menu at `globalPosition`; errors of OnPopup reach the caller
    // and the menu stays closed.
    void Popup(const QPoint& globalPosition);

    QMenu* Menu() const { return menu_; }

    TNotifyEvent OnPopup;

  private:
    QPointer<QMenu> menu_;
};

}  // namespace Quillmere
