// The open and save dialogs: modal, asked through the responder, each reopening with the
// full path it returned last.
#pragma once

#include <string>

#include "platform/Responder.h"
#include "platform/TComponent.h"

namespace Quillmere {

class TFileDialog : public TComponent {
  public:
    // "description|pattern", pairs separated by '|'.
    void SetFilter(const std::string& filter) { filter_ = filter; }
    // Added, after a '.', to a chosen name that has no extension.
    void SetDefaultExt(const std::string& extension) { defaultExt_ = extension; }
    // The full path (file-system bytes) last chosen.
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& fileName) { fileName_ = fileName; }

    // Asks for a file; false when the user cancels, leaving FileName as it was.
    bool Execute();

  protected:
    TFileDialog(TComponent* owner, FileDialogKind kind) : TComponent(owner), kind_(kind) {}

  private:
    std::string WithDefaultExt(const std::string& path) const;

    FileDialogKind kind_;
    std::string filter_;
    std::string defaultExt_;
    std::string fileName_;
};

}  // namespace Quillmere
