// The program's message boxes: confirmation, information and error.
#pragma once

#include <string>

#include "platform/MessageTypes.h"

namespace Quillmere {

// Shows a modal box of `type` (its caption and icon are the platform's) with `text` and the
// given buttons, and returns the answer. Esc and the close button answer Cancel when the box
// has it, otherwise No, otherwise OK.
int MessageDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons);
// The same with `defaultButton` as the one Enter presses (otherwise OK, then Yes).
int MessageDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons,
               TMsgDlgBtn defaultButton);

}  // namespace Quillmere
