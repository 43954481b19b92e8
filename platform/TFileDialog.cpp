/*
 * Puts the dialog's settings into a question for the current responder and keeps the answer as the
 * next starting path.
 */
#include "platform/TFileDialog.h"

namespace Quillmere {

bool TFileDialog::Execute() {
    FileQuestion question;
    question.kind = kind_;
    question.filter = filter_;
    question.defaultExt = defaultExt_;
    question.initialPath = fileName_;
    std::optional<std::string> chosen = CurrentResponder().AskFileName(question);
    if (!chosen) return false;
    fileName_ = WithDefaultExt(*chosen);
    return true;
}

std::string TFileDialog::WithDefaultExt(const std::string& path) const {
    // npos + 1 is 0: a bare name starts at the beginning.
    const std::size_t nameStart = path.find_last_of('/') + 1;
    // Only dots in the name count: with "txt", "/a.b/note" becomes "/a.b/note.txt", while "note."
    // stays.
    if (defaultExt_.empty() || path.find('.', nameStart) != std::string::npos) return path;
    return path + '.' + defaultExt_;
}

}  // namespace Quillmere
