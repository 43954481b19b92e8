// Answers the program's questions with real Qt dialogs.
#pragma once

#include <QStringList>

#include "platform/Responder.h"

class QtResponder : public Responder {
  public:
    TMsgDlgBtn AskMessage(const MessageQuestion& question) override;
    std::optional<std::string> AskFileName(const FileQuestion& question) override;
};

// The platform's label of a message box button: "&Oui", "&Non", "OK", "Annuler".
const char* ButtonText(TMsgDlgBtn button);
// "Fable TNG file (*.tng)|*.tng" as Qt shows filters: "Fable TNG file (*.tng)".
QStringList QtNameFilters(const std::string& filter);
