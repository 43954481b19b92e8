#include "tests/platform/ScriptedResponder.h"

ScriptedResponder::ScriptedResponder() { SetResponder(this); }

// Leaves no responder at all, not the one before, so two of these must not overlap.
ScriptedResponder::~ScriptedResponder() { SetResponder(nullptr); }

void ScriptedResponder::Reset() {
    messageAnswers_.clear();
    fileAnswers_.clear();
    messages.clear();
    files.clear();
    log.clear();
    unscripted = 0;
    whileAsked = nullptr;
}

TMsgDlgBtn ScriptedResponder::AskMessage(const MessageQuestion& question) {
    messages.push_back(question);
    log.push_back("message:" + question.caption);
    if (whileAsked) whileAsked(question);
    if (messageAnswers_.empty()) {
        ++unscripted;
        return question.escapeButton;
    }
    const TMsgDlgBtn answer = messageAnswers_.front();
    messageAnswers_.pop_front();
    return answer;
}

std::optional<std::string> ScriptedResponder::AskFileName(const FileQuestion& question) {
    files.push_back(question);
    log.push_back(question.kind == FileDialogKind::Open ? "open" : "save");
    // A queued nothing cancels as well; only the count tells the two apart.
    if (fileAnswers_.empty()) {
        ++unscripted;
        return std::nullopt;
    }
    std::optional<std::string> answer = fileAnswers_.front();
    fileAnswers_.pop_front();
    return answer;
}
