// The undo and redo history of a text. A step is one or more splices, each replacing the bytes
// `removed` at `at` with `inserted`; undoing a step takes them back in reverse order.
//
// Steps join as in desktop text boxes: typing goes on in the step of the text it continues,
// even after the cursor went away and came back, as long as nothing new was written in between;
// characters erased one by one with Backspace or Delete make one step while each erased one lay
// next to the others in the text as it was first written. A line break typed or erased is a step
// of its own. After an undo or a redo the cursor stands where the step's change ends.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Quillmere {

struct Splice {
    std::size_t at = 0;
    std::string removed;
    std::string inserted;
    // The removed bytes went from where the cursor stood onwards (Delete, a selection made
    // backwards): put back, they come after whatever stands where they were.
    bool removedAhead = false;
};

// What made an edit, which decides whether it joins the step before it.
enum class EditKind {
    Typing,   // text typed where the cursor stands, nothing selected
    Erasing,  // one character erased by Backspace or Delete, nothing selected
    Other,    // anything else, over a selection or not
};

struct EditStep {
    std::vector<Splice> splices;
    std::size_t cursorAfterUndo = 0;
    std::size_t cursorAfterRedo = 0;
};

class EditHistory {
  public:
    // Records an edit: `removed` at `at` gave way to `inserted`.
    void Record(std::size_t at, std::string removed, std::string inserted, EditKind kind,
                bool removedAhead = false);
    // Records the bytes `removed` at `from` moved to `target` (a position in the text before the
    // move), where they came in as `inserted`, as one step; undoing it leaves the cursor where
    // they were dropped.
    void RecordMove(std::size_t from, const std::string& removed, std::size_t target,
                    const std::string& inserted, bool removedAhead = false);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Moves the last step over to the other list and returns it, for the caller to reverse
    // (Undo) or to make again (Redo). Only when CanUndo / CanRedo.
    const EditStep& Undo();
    const EditStep& Redo();
    // Forgets every step; the text now has `size` bytes, all written at once.
    void Clear(std::size_t size = 0);

    // The save point: the text as it is now. Undoing or redoing back to it comes back to it;
    // an edit made while it is among the undone steps loses it. Nothing joins a step across it.
    void MarkSavePoint();
    bool AtSavePoint() const { return savePoint_ == undo_.size(); }

  private:
    // Where each byte of the text was first written, as runs: bytes written one after the other
    // (in one piece of typing, one paste, the text first given) have consecutive origins.
    struct Piece {
        std::size_t length = 0;
        std::size_t origin = 0;
    };
    struct Joining {
        enum { None, Typing, Erasing } kind = None;
        std::size_t at = 0;           // where typing goes on / where the erased run starts
        std::size_t written = 0;      // for typing: how much had been written when it stopped
        std::size_t firstOrigin = 0;  // for erasing: the origins of the erased run
        std::size_t endOrigin = 0;
    };
    struct Entry {
        EditStep step;
        Joining joining;
        std::vector<std::vector<Piece>> removedOrigins;  // per splice
        std::vector<std::size_t> insertedOrigins;        // per splice
    };
    static constexpr std::size_t Lost = static_cast<std::size_t>(-1);

    bool Joins(EditKind kind, std::size_t at, const std::string& removed,
               const std::string& inserted) const;
    void Push(Entry entry);
    std::size_t OriginAt(std::size_t position) const;
    std::vector<Piece> Remove(std::size_t at, std::size_t length);
    void Insert(std::size_t at, const std::vector<Piece>& pieces);

    std::vector<Entry> undo_;
    std::vector<Entry> redo_;
    std::vector<Piece> pieces_;
    std::size_t written_ = 0;    // every byte ever written, the next origin
    std::size_t savePoint_ = 0;  // how many steps were done at the save point
};

}  // namespace Quillmere
