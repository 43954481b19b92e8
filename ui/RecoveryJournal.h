// The journal of a document's unsaved edits: a heading line, then entries, each a line
// "KIND NUMBERS... LENGTH HASH" followed by LENGTH bytes and a line break. The hash (64-bit
// FNV-1a of the line before it and of the bytes) tells a whole entry from one cut off by a kill
// or damaged on disk; reading stops at the first entry that is not whole. The first entry is the
// base: the file the document was read from (by its identity), or the whole document; every
// later one is an edit of the entries as the ones before left them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "document/CaptionList.h"
#include "document/Unit3.h"
#include "rtl/FileAccess.h"

namespace Quillmere {

namespace Journal {

// The heading, what every journal starts with.
std::string_view Heading();

// The base entries.
void AppendFileBase(std::string& out, const FileIdentity& file);
// The whole document; unless `sealed`, its hash is left to Seal, which costs a pass over it
// (the writing thread's, not the window's).
void AppendWhole(std::string& out, const EntryList& entries, const CaptionList& captions,
                 bool sealed = true);
// At least what AppendWhole adds.
std::size_t WholeSize(const EntryList& entries, const CaptionList& captions);
// Writes the hash of the entry at `at`, the last of `out`.
void Seal(std::string& out, std::size_t at);

// The edits: entry k's bytes [from, from + removed) replaced by `bytes`; entry k deleted with
// its caption; an entry inserted at k.
void AppendReplace(std::string& out, int k, std::size_t from, std::size_t removed,
                   std::string_view bytes);
void AppendDelete(std::string& out, int k);
void AppendInsert(std::string& out, int k, std::string_view caption, std::string_view text);

// The base named by a journal's first bytes: the file's identity, or nothing for the whole
// document. Throws std::runtime_error when they hold no base.
std::optional<FileIdentity> BaseFile(std::string_view start);

struct Replayed {
    std::size_t length = 0;  // of the whole entries read, heading included
    bool damaged = false;    // an entry was cut off, damaged or did not fit the document
};
// Applies the journal: to the file's entries and captions, already read, when its base is a
// file; else to the whole document it holds (`entries` and `captions` empty). Throws
// std::runtime_error when its heading or base is not whole.
Replayed Replay(std::string_view journal, EntryList& entries, CaptionList& captions);

}  // namespace Journal

}  // namespace Quillmere
