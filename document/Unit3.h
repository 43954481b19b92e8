// The open document: the one entry list shared by both windows and the count text. The captions
// kept parallel to the entries are in CaptionList.h, the marker words in syntax/ThingSyntax.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "document/CaptionList.h"
#include "syntax/ThingSyntax.h"  // the marker words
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

// "<n> elements in the list", the list's tooltip.
std::string CountText(std::size_t n);

}  // namespace Quillmere
