#include "platform/TMemo.h"

#include "platform/Dispatch.h"

namespace Quillmere {

TMemo::TMemo(TControl* parent) : TControl(parent, new TextPane()) {
    pane_ = static_cast<TextPane*>(Widget());
    // The pane places each character by its own advance, as text is drawn without shaping or
    // kerning; Windows-1252 text needs neither (no ligatures, no joining scripts). Only these
    // attributes are set: the rest of the font still comes from the window.
    QFont unshaped = pane_->font();
    unshaped.setStyleStrategy(
        QFont::StyleStrategy(unshaped.styleStrategy() | QFont::PreferNoShaping));
    unshaped.setKerning(false);
    pane_->setFont(unshaped);
    pane_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane_->OnEdited = [this] {
        Dispatch([this] {
            if (OnChange) OnChange(this);
        });
    };
}

void TMemo::SetText(std::string_view text) {
    if (!pane_->ShowsKeptText() && pane_->Text().Equals(text)) return;
    pane_->SetBytes(text);
    if (OnChange) OnChange(this);
}

}  // namespace Quillmere
