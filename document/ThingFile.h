// Reading and writing thing files (.tng).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "document/ThingReader.h"
#include "document/Unit3.h"
#include "rtl/FileAccess.h"

namespace Quillmere {

// Reads the file at `path` and appends its entries to `entries` and their captions to
// `captions` (both are expected empty). One pass, linear in the file's size. Only a regular file
// is read: a FIFO, a device or a socket is refused at once. On an I/O error nothing is appended
// and InOutError is thrown.
void LoadThingFile(const std::string& path, EntryList& entries, CaptionList& captions);

// LoadThingFile, also telling where file line `line` landed, counted from 1 as the file's LFs
// count them; nothing for a line before the first entry, after the data's end, or 0.
std::optional<LineInEntry> LoadThingFileAt(const std::string& path, EntryList& entries,
                                           CaptionList& captions, std::uint64_t line);

// Only the captions LoadThingFile would give, without gathering the entry texts.
void LoadThingCaptions(const std::string& path, CaptionList& captions);

// The same two on a descriptor that is already open (standard input), read to its end.
void LoadThingStream(int fd, EntryList& entries, CaptionList& captions);
void LoadThingCaptionsStream(int fd, CaptionList& captions);

// The same as LoadThingFile, on bytes already in memory; never fails.
void ReadThingBytes(std::string_view bytes, EntryList& entries, CaptionList& captions);

// Writes "Version 2;", an empty line, and every non-empty entry among the first
// `captions.count()` followed by an empty line, all with CR LF. The file keeps what it was
// (permissions, owner, ACL, links) and is replaced atomically where a rename can keep that, or
// written in place after reserving its size (see WriteFile). What is not a regular file and a
// file without any write bit are refused. Returns the identity of the file as written.
// Throws InOutError.
FileIdentity SaveThingFile(const std::string& path, const EntryList& entries,
                           const CaptionList& captions);

// SaveThingFile onto a file the user has open, checked right before it is replaced (see the
// WriteFile that takes a ReplaceCheck); nothing when the user keeps the changed file.
std::optional<FileIdentity> SaveThingFile(const std::string& path, const EntryList& entries,
                                          const CaptionList& captions, const ReplaceCheck& check);

// The same bytes to a descriptor that is already open (standard output), as it is.
void SaveThingStream(int fd, const EntryList& entries, const CaptionList& captions);

// The bytes SaveThingFile writes.
std::string ThingFileBytes(const EntryList& entries, const CaptionList& captions);
// Their number, without making them.
std::size_t ThingFileSize(const EntryList& entries, const CaptionList& captions);
// The same into `bytes`, whose room is used again.
void ThingFileBytesInto(const EntryList& entries, const CaptionList& captions, std::string& bytes);

}  // namespace Quillmere
