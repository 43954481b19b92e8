// What the entry list shows beside a caption, in a quiet tint, so that rows of the same caption
// can be told apart. Drawing only: the captions stay as they are.
#pragma once

#include <string>

#include "document/Unit3.h"

namespace Quillmere {

// For a thing, what tells it apart (its DefinitionType's text, else its ScriptName, else its
// UID); for a section start, its section's name; for a section end, the name of the section it
// closes; empty when there is none or k names no entry.
std::string RowNote(const EntryList& entries, const CaptionList& captions, int k);

// Whether an edit of an entry from byte `from` on can change its note: a note is read from the
// entry's first bytes only.
bool EditReachesRowNote(std::size_t from);

}  // namespace Quillmere
