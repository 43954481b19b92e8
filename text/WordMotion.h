// Words, for moving and deleting by word and for selecting a word: a word is a run of bytes of
// one kind within a line. The kinds come from the caller, who knows how each byte shows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/LineText.h"

enum CharacterKind : std::uint8_t { Space, Word, Other };
using CharacterKinds = std::array<std::uint8_t, 256>;

class WordMotion {
  public:
    WordMotion(const LineText& text, const CharacterKinds& kinds) : text_(text), kinds_(kinds) {}

    // The run around `position`: where it starts and where it ends. At a line's end, the run
    // before it.
    std::size_t WordStart(std::size_t position) const;
    std::size_t WordEnd(std::size_t position) const;
    // Where a move by one word goes: on to the start of the next word (past the spaces after
    // the current one), or back to the start of this or the previous word. At a line's end or
    // start the move crosses the line break.
    std::size_t NextWord(std::size_t position) const;
    std::size_t PreviousWord(std::size_t position) const;

  private:
    int Kind(std::size_t position) const {
        return kinds_[static_cast<unsigned char>(text_.At(position))];
    }

    const LineText& text_;
    const CharacterKinds& kinds_;
};
