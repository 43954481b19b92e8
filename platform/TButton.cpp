#include "platform/TButton.h"

#include <QKeyEvent>

#include "platform/AnsiText.h"
#include "platform/Dispatch.h"

namespace Quillmere {

namespace {

// Enter and Return press a focused button, as Space does.
class PushButton : public QPushButton {
  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // click() emits clicked, so a key takes the mouse's path to OnClick and does nothing
            // on a disabled button.
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

}  // namespace

TButton::TButton(TControl* parent) : TControl(parent, new PushButton()) {
    button_ = static_cast<QPushButton*>(Widget());
    button_->setAutoDefault(false);
    QObject::connect(button_, &QPushButton::clicked, button_, [this] {
        Dispatch([this] {
            if (OnClick) OnClick(this);
        });
    });
}

std::string TButton::Caption() const { return QStringToAnsi(button_->text()); }
void TButton::SetCaption(const std::string& caption) { button_->setText(AnsiToQString(caption)); }

void TButton::Click() { button_->click(); }

}  // namespace Quillmere
