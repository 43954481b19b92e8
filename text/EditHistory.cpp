#include "text/EditHistory.h"

#include <utility>

void EditHistory::Record(std::size_t at, std::string removed, std::string inserted,
                         std::size_t anchorBefore, std::size_t cursorBefore, bool typing) {
    const bool breaks = inserted.find_first_of("\r\n") != std::string::npos;
    typing = typing && !breaks;
    const bool joins = typing && merging_ && removed.empty() && !undo_.empty() &&
                       undo_.back().typing && savePoint_ != undo_.size() &&
                       undo_.back().at + undo_.back().inserted.size() == at;
    redo_.clear();
    if (savePoint_ != Lost && savePoint_ > undo_.size()) savePoint_ = Lost;
    if (joins) {
        undo_.back().inserted += inserted;
    } else {
        undo_.push_back(
            {at, std::move(removed), std::move(inserted), anchorBefore, cursorBefore, typing});
    }
    merging_ = typing;
}

const EditStep& EditHistory::Undo() {
    merging_ = false;
    redo_.push_back(std::move(undo_.back()));
    undo_.pop_back();
    return redo_.back();
}

const EditStep& EditHistory::Redo() {
    merging_ = false;
    undo_.push_back(std::move(redo_.back()));
    redo_.pop_back();
    undo_.back().typing = false;
    return undo_.back();
}

void EditHistory::Clear() {
    undo_.clear();
    redo_.clear();
    merging_ = false;
    savePoint_ = 0;
}

void EditHistory::MarkSavePoint() {
    savePoint_ = undo_.size();
    merging_ = false;
}
