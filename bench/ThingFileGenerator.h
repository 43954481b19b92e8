// Writes large, realistic thing files for the benchmarks: sections of thing blocks of 10 to 30
// lines, blank lines between blocks, CR LF throughout. The same size always gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Writes a thing file of about `targetBytes` bytes (it stops after the first section end at or
// past that size) to `out`. Returns the number of bytes written; throws std::runtime_error when
// writing fails.
std::size_t WriteThingFile(std::FILE* out, std::size_t targetBytes);

// Writes the thing file to `path` through a temporary file renamed into place, so a reader never
// sees a half-written file.
void WriteThingFileAt(const std::string& path, std::size_t targetBytes);

// A file of one section holding one thing whose entry is about `entryBytes` bytes: the thing's
// block, its lines repeated, 32 bytes a line on average.
void WriteLargeEntryFileAt(const std::string& path, std::size_t entryBytes);

// A file that is one `NewThing` line of about `lineBytes` bytes and nothing else.
void WriteSingleLineFileAt(const std::string& path, std::size_t lineBytes);
