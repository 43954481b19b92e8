// Words, for moving and deleting by word and for selecting a word, as desktop text boxes see
// them: within a line, a word is a run of word characters, or a run of separators (the ASCII
// punctuation that ends words: . , ; " ( and the like); spaces lie between words. The kind of
// each byte comes from the caller, who knows how each byte shows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "text/LineText.h"

namespace Quillmere {

enum CharacterKind : std::uint8_t { Space, Word, Other };  // Other: a separator
using CharacterKinds = std::array<std::uint8_t, 256>;

// Whether `character` is one of the separators.
bool IsWordSeparator(char32_t character);

class WordMotion {
  public:
    static constexpr std::size_t Nowhere = std::string::npos;

    WordMotion(const LineText& text, const CharacterKinds& kinds) : text_(text), kinds_(kinds) {}

    // Where a move by one word goes: on to the start of the next word (past the spaces after
    // the current one), or back to the start of this or the previous word. At a line's end or
    // start the move crosses the line break.
    std::size_t NextWord(std::size_t position) const;
    std::size_t PreviousWord(std::size_t position) const;

    // The start of the word at or before `position` (from a space, the word before it);
    // Nowhere at a line's start, and at a line's end that follows a space or a separator.
    std::size_t StartOfWord(std::size_t position) const;
    // The end of the word that starts at `position` (`position` itself on a space); Nowhere at
    // a line's end.
    std::size_t EndOfWord(std::size_t position) const;
    // What a double click at `position` selects: [first, second), empty where there is no word.
    std::pair<std::size_t, std::size_t> WordAround(std::size_t position) const;

  private:
    int Kind(std::size_t position) const {
        return kinds_[static_cast<unsigned char>(text_.At(position))];
    }
    // The start of the run of one kind that ends at `position`, after `start`.
    std::size_t RunStart(std::size_t position, std::size_t start) const;

    const LineText& text_;
    const CharacterKinds& kinds_;
};

}  // namespace Quillmere
