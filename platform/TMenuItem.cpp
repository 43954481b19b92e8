#include "platform/TMenuItem.h"

#include "platform/AnsiText.h"
#include "platform/Dispatch.h"
#include "platform/TPopupMenu.h"

namespace Quillmere {

TMenuItem::TMenuItem(TPopupMenu* menu) : TComponent(menu), action_(new QAction(menu->Menu())) {
    menu->Menu()->addAction(action_);
    QObject::connect(action_, &QAction::triggered, action_, [this] {
        Dispatch([this] {
            if (OnClick) OnClick(this);
        });
    });
}

// Also takes the action out of the menu and ends its connection; the QMenu must still exist, as it
// would delete the action itself.
TMenuItem::~TMenuItem() { delete action_; }

std::string TMenuItem::Caption() const { return QStringToAnsi(action_->text()); }
void TMenuItem::SetCaption(const std::string& caption) { action_->setText(AnsiToQString(caption)); }

bool TMenuItem::Enabled() const { return action_->isEnabled(); }
void TMenuItem::SetEnabled(bool enabled) { action_->setEnabled(enabled); }

// The menu belongs to no widget, so the shortcut is only shown: it never fires.
void TMenuItem::SetShortCutText(const std::string& keys) {
    action_->setShortcut(QKeySequence(QString::fromStdString(keys), QKeySequence::PortableText));
    action_->setShortcutVisibleInContextMenu(true);
}

}  // namespace Quillmere
