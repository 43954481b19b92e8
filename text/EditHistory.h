// The undo and redo history of a text. Each step replaced the bytes `removed` at `at` with
// `inserted`; undoing it puts them back and restores the selection it was made from.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct EditStep {
    std::size_t at = 0;
    std::string removed;
    std::string inserted;
    std::size_t anchorBefore = 0;
    std::size_t cursorBefore = 0;
    bool typing = false;  // typed characters, which more typing right after them extends
};

class EditHistory {
  public:
    // Records an edit. Typing that goes on where the last typed step ended, with nothing else
    // in between and no line break, joins that step; every other edit is a step of its own.
    void Record(std::size_t at, std::string removed, std::string inserted, std::size_t anchorBefore,
                std::size_t cursorBefore, bool typing);
    // The next edit starts a step of its own: the cursor moved, or a step was undone.
    void BreakTyping() { merging_ = false; }

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Moves the last step over to the other list and returns it, for the caller to reverse
    // (Undo) or to make again (Redo). Only when CanUndo / CanRedo.
    const EditStep& Undo();
    const EditStep& Redo();
    void Clear();

    // The save point: the text as it is now. Undoing or redoing back to it comes back to it;
    // an edit made while it is among the undone steps loses it.
    void MarkSavePoint();
    bool AtSavePoint() const { return savePoint_ == undo_.size(); }

  private:
    static constexpr std::size_t Lost = static_cast<std::size_t>(-1);

    std::vector<EditStep> undo_;
    std::vector<EditStep> redo_;
    bool merging_ = false;
    std::size_t savePoint_ = 0;  // how many steps were done at the save point
};
