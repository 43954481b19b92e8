// Answers the program's questions with real Qt dialogs.
#pragma once

#include <QStringList>

#include "platform/Responder.h"

namespace Quillmere {

class QtResponder : public Responder {
  public:
    TMsgDlgBtn AskMessage(const MessageQuestion& question) override;
    std::optional<std::string> AskFileName(const FileQuestion& question) override;
};
// "Fable TNG file (*.tng)|*.tng" as Qt shows filters: "Fable TNG file (*.tng)".
QStringList QtNameFilters(const std::string& filter);

}  // namespace Quillmere
