#include "platform/TButton.h"

#include "platform/AnsiText.h"
#include "platform/Dispatch.h"

TButton::TButton(TControl* parent) : TControl(parent, new QPushButton()) {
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
