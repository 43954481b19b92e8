// The content pane's text: Windows-1252 bytes split into lines at each CR LF. A lone CR or LF
// is a character of its line. A position is a byte offset; none falls between the CR and the LF
// of a line break, which counts as one character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class LineText {
  public:
    LineText() { starts_.push_back(0); }

    const std::string& Bytes() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }
    char At(std::size_t position) const { return bytes_[position]; }
    void Reset(std::string bytes);

    std::size_t LineCount() const { return starts_.size(); }
    std::size_t LineStart(std::size_t line) const { return starts_[line]; }
    // Where the line's text ends, before its line break.
    std::size_t LineEnd(std::size_t line) const {
        return line + 1 < starts_.size() ? starts_[line + 1] - 2 : bytes_.size();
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

    // Which lines an edit replaced: `removed` old lines from `first` on gave way to `added`.
    struct Change {
        std::size_t first = 0;
        std::size_t removed = 0;
        std::size_t added = 0;
    };
    // Replaces bytes [from, to) with `bytes`. The cost follows the lines it touches, plus one
    // pass over the line starts after them.
    Change Replace(std::size_t from, std::size_t to, std::string_view bytes);

  private:
    std::string bytes_;
    std::vector<std::size_t> starts_;  // the first byte of each line
};
