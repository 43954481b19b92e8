// Answers the program's modal questions from queues and records what was asked. While one
// lives, it is the responder in use.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Responder.h"

using namespace Quillmere;

class ScriptedResponder : public Responder {
  public:
    ScriptedResponder();
    ~ScriptedResponder() override;

    void AnswerMessage(TMsgDlgBtn answer) { messageAnswers_.push_back(answer); }
    // A path chooses that file; nothing cancels the dialog.
    void AnswerFile(std::optional<std::string> answer) { fileAnswers_.push_back(answer); }

    // Forgets the answers still queued and what was asked so far.
    void Reset();

    TMsgDlgBtn AskMessage(const MessageQuestion& question) override;
    std::optional<std::string> AskFileName(const FileQuestion& question) override;

    // Runs while a message box is up, once it is recorded: what happens meanwhile elsewhere.
    std::function<void(const MessageQuestion&)> whileAsked;

    std::vector<MessageQuestion> messages;
    std::vector<FileQuestion> files;
    // Every question in order: "message:<caption>", "open" or "save".
    std::vector<std::string> log;
    // Questions that found no queued answer (a message then gets its escape button, a file
    // dialog is cancelled).
    int unscripted = 0;

  private:
    std::deque<TMsgDlgBtn> messageAnswers_;
    std::deque<std::optional<std::string>> fileAnswers_;
};
