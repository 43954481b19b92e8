#include "platform/TPopupMenu.h"

namespace Quillmere {

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), menu_(new QMenu()) {}

TPopupMenu::~TPopupMenu() {
    // The items go first: they belong to the menu.
    DestroyComponents();
    delete menu_;
}

void TPopupMenu::Popup(const QPoint& globalPosition) {
    if (OnPopup) OnPopup(this);
    menu_->popup(globalPosition);
}

}  // namespace Quillmere
