#include "platform/TShortCut.h"

#include <QKeySequence>

#include "platform/Dispatch.h"
#include "platform/TControl.h"

namespace Quillmere {

TShortCut::TShortCut(TControl* control, const std::string& keys, ShortCutScope scope)
    : TComponent(control),
      keys_(keys),
      shortcut_(new QShortcut(QKeySequence(QString::fromStdString(keys), QKeySequence::PortableText),
                              control->Widget())) {
    shortcut_->setContext(scope == ShortCutScope::Window ? Qt::WindowShortcut
                                                         : Qt::WidgetShortcut);
    // A key held down runs its command once.
    shortcut_->setAutoRepeat(false);
    QObject::connect(shortcut_, &QShortcut::activated, shortcut_, [this] {
        Dispatch([this] {
            if (OnExecute) OnExecute(this);
        });
    });
}

TShortCut::~TShortCut() { delete shortcut_; }

}  // namespace Quillmere
