// Every modal question the program asks goes through one replaceable responder: real Qt
// dialogs in the program, scripted answers in tests.
#pragma once

#include <optional>
#include <string>

#include "platform/MessageTypes.h"

namespace Quillmere {

struct MessageQuestion {
    std::string text;  // Windows-1252, lines broken by CR LF
    std::string caption;
    MessageIcon icon = MessageIcon::Information;
    TMsgDlgButtons buttons;
    TMsgDlgBtn defaultButton = mbOK;
    TMsgDlgBtn escapeButton = mbOK;  // also the answer when the box is closed
};

enum class FileDialogKind { Open, Save };

struct FileQuestion {
    FileDialogKind kind = FileDialogKind::Open;
    std::string filter;       // "description|pattern|description|pattern..."
    std::string defaultExt;   // added to a name typed without an extension
    std::string initialPath;  // the full path the dialog returned last time
};

class Responder {
  public:
    virtual ~Responder() = default;
    virtual TMsgDlgBtn AskMessage(const MessageQuestion& question) = 0;
    // The chosen file's full path (file-system bytes), or nothing when the user cancels.
    virtual std::optional<std::string> AskFileName(const FileQuestion& question) = 0;
};

// The responder in use: the real dialogs unless one was set.
Responder& CurrentResponder();
// Replaces the responder; nullptr goes back to the real dialogs. The caller keeps ownership.
void SetResponder(Responder* responder);

}  // namespace Quillmere
