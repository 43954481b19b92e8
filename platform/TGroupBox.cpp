/*
 * Puts a Qt group box behind the control interface, with the caption stored as its title and
 * converted at each call.
 */
#include "platform/TGroupBox.h"

#include "platform/AnsiText.h"

namespace Quillmere {

TGroupBox::TGroupBox(TControl* parent) : TControl(parent, new QGroupBox()) {
    box_ = static_cast<QGroupBox*>(Widget());
}

std::string TGroupBox::Caption() const { return QStringToAnsi(box_->title()); }
void TGroupBox::SetCaption(const std::string& caption) { box_->setTitle(AnsiToQString(caption)); }

}  // namespace Quillmere
