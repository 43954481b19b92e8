// The content pane's text: Windows-1252 bytes split into lines at each CR LF. A lone CR or LF
// is a character of its line. A position is a byte offset; none falls between the CR and the LF
// of a line break, which counts as one character.
//
// An edit costs what it touches, not the size of the text. The bytes are kept around a gap
// where the last edit was, so that typing there moves no other byte; and the line starts after
// an edit are not moved at once: one pending shift covers every start after the edited lines,
// and is paid line by line only as later edits move away from there.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmere {

class LineText {
  public:
    LineText() { starts_.push_back(0); }

    void Reset(std::string bytes);
    std::size_t Size() const { return buffer_.size() - gapLength_; }
    char At(std::size_t position) const {
        return buffer_[position < gapStart_ ? position : position + gapLength_];
    }
    // Bytes [from, to) in at most two pieces, the second empty unless the gap falls between.
    struct Pieces {
        std::string_view first;
        std::string_view second;
    };
    Pieces Range(std::size_t from, std::size_t to) const;
    std::string Copy(std::size_t from, std::size_t to) const;
    bool Equals(std::string_view bytes) const;
    // All the bytes in one piece. Closes the gap, which costs a pass over the bytes after it;
    // the reference holds until the next edit.
    const std::string& Bytes() const;
    // Moves the gap to `position`, so that the next edit there moves no byte; costs the bytes
    // in between.
    void PrepareEditAt(std::size_t position);

    std::size_t LineCount() const { return starts_.size(); }
    std::size_t LineStart(std::size_t line) const {
        return line > stepLine_ ? starts_[line] + step_ : starts_[line];
    }
    // Where the line's text ends, before its line break.
    std::size_t LineEnd(std::size_t line) const {
        return line + 1 < starts_.size() ? LineStart(line + 1) - 2 : Size();
    }
    std::size_t LineOf(std::size_t position) const;
    // Positions counted in characters, a line break being one.
    std::size_t CharacterOf(std::size_t position) const { return position - LineOf(position); }
    std::size_t PositionOfCharacter(std::size_t character) const;

    // The position one character on or back; a line break is one character.
    std::size_t Next(std::size_t position) const;
    std::size_t Previous(std::size_t position) const;
    // A position inside a line break moves to after it.
    std::size_t Valid(std::size_t position) const;

    // What an edit changed: bytes [from, from + removedBytes) gave way to addedBytes bytes, and
    // `removed` old lines from `first` on to `added` new ones.
    struct Change {
        std::size_t first = 0;
        std::size_t removed = 0;
        std::size_t added = 0;
        std::size_t from = 0;
        std::size_t removedBytes = 0;
        std::size_t addedBytes = 0;
    };
    // Replaces bytes [from, to) with `bytes`. The cost follows the bytes and lines it touches
    // and how far it is from the last edit.
    Change Replace(std::size_t from, std::size_t to, std::string_view bytes);

  private:
    void MoveGap(std::size_t position) const;
    // Makes the gap at least `length` long.
    void WidenGap(std::size_t length);
    // Moves the pending shift so that it applies to the lines after `line`.
    void StepTo(std::size_t line);
    // Appends the start of every line that begins in (after, upTo].
    void FindStarts(std::size_t after, std::size_t upTo, std::vector<std::size_t>& found) const;

    // The bytes, with the gap [gapStart_, gapStart_ + gapLength_) among them.
    mutable std::string buffer_;
    mutable std::size_t gapStart_ = 0;
    mutable std::size_t gapLength_ = 0;
    // The first byte of each line; those after line stepLine_ are short by step_.
    std::vector<std::size_t> starts_;
    std::size_t stepLine_ = 0;
    std::size_t step_ = 0;  // added modulo 2^64, so a shift back is a large number
};

}  // namespace Quillmere
