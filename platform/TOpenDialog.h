// The open dialog; it accepts the name of a file that does not exist (opening it then fails).
#pragma once

#include "platform/TFileDialog.h"

namespace Quillmere {

class TOpenDialog : public TFileDialog {
  public:
    explicit TOpenDialog(TComponent* owner) : TFileDialog(owner, FileDialogKind::Open) {}
};

}  // namespace Quillmere
