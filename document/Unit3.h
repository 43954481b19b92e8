// The open document: the one entry list shared by both windows, the marker words that classify
// lines and entries, and the count text. The captions kept parallel to the entries are in
// CaptionList.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "document/CaptionList.h"
#include "text/LineText.h"

namespace Quillmere {

// Entry texts in document order. Texts are Windows-1252 bytes; line breaks inside are CR LF.
// Each is held here once and edited where it lives: the content pane shows an entry by sharing
// its text (LineText::ShareWith), and the search, the save and the recovery copy read it there.
using EntryList = std::vector<LineText>;

// The texts are those bytes, in that order.
bool operator==(const EntryList& entries, const std::vector<std::string>& texts);

// The process-wide entry list, from start-up to the end of the program.
extern EntryList Entries;

// Marker words: byte-exact, case-sensitive, found anywhere in a text before its first NUL.
inline constexpr std::string_view SectionWord = "XXXSection";
inline constexpr std::string_view SectionStartWord = "XXXSectionStart";
inline constexpr std::string_view SectionEndWord = "XXXSectionEnd";
inline constexpr std::string_view ThingWord = "NewThing";

// The part of a text that marker tests and searches look at: everything before the first NUL.
std::string_view textBeforeNul(std::string_view text);

// True when `word` occurs in `text` before its first NUL byte.
bool lineHasWord(std::string_view text, std::string_view word);

// "<n> elements in the list", the list's tooltip.
std::string CountText(std::size_t n);

}  // namespace Quillmere
