// The save dialog; it asks before replacing an existing file.
#pragma once

#include "platform/TFileDialog.h"

namespace Quillmere {

class TSaveDialog : public TFileDialog {
  public:
    explicit TSaveDialog(TComponent* owner) : TFileDialog(owner, FileDialogKind::Save) {}
};

}  // namespace Quillmere
