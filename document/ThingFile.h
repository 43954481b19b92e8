// Reading and writing thing files (.tng).
#pragma once

#include <string>

#include "document/Unit3.h"

// Reads the file at `path` and appends its entries to `entries` and their captions to
// `captions` (both are expected empty). One pass, linear in the file's size. On an I/O error
// nothing is appended and InOutError is thrown.
void LoadThingFile(const std::string& path, EntryList& entries, CaptionList& captions);

// Only the captions LoadThingFile would give, without gathering the entry texts.
void LoadThingCaptions(const std::string& path, CaptionList& captions);

// The same as LoadThingFile, on bytes already in memory; never fails.
void ReadThingBytes(std::string_view bytes, EntryList& entries, CaptionList& captions);

// Writes "Version 2;", an empty line, and every non-empty entry among the first
// `captions.count()` followed by an empty line, all with CR LF. A regular file is replaced
// atomically (on failure it is untouched and InOutError is thrown); a FIFO or device is written
// in place.
void SaveThingFile(const std::string& path, const EntryList& entries, const CaptionList& captions);

// The bytes SaveThingFile writes.
std::string ThingFileBytes(const EntryList& entries, const CaptionList& captions);
