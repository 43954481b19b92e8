// tngtool's files and standard streams: the one place that knows that "-" stands for standard
// input or output, and that tells every failure as "tngtool: NAME: text" on standard error. A
// call that fails has told why when it returns false; the command then ends with status 1.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "document/Unit3.h"

namespace Quillmere {

// How messages name a file: "-" reads "standard input" or "standard output".
std::string InputName(const std::string& path);
std::string OutputName(const std::string& path);

// "tngtool: NAME: TEXT" on standard error, NAME shown on one line (ShownName), TEXT in UTF-8.
void ReportProblem(const std::string& name, std::string_view text);

// A document read whole. It is kept until the process ends: the system takes its memory back at
// once, much faster than freeing hundreds of thousands of strings one by one.
struct Document {
    EntryList entries;
    VectorCaptionList captions;
};

// Reads IN ("-": standard input) as the editor's Open does; nothing when it cannot. Once a run.
const Document* LoadDocument(const std::string& in);
// Only the captions of IN, into `captions`.
bool LoadCaptions(const std::string& in, CaptionList& captions);
// Writes OUT ("-": standard output) as the editor's Save does.
bool SaveDocument(const std::string& out, const Document& document);

// Hands the bytes of IN ("-": standard input) to `consume` chunk by chunk, until the end or
// until `consume` returns false.
bool ReadInputInChunks(const std::string& in, const std::function<bool(std::string_view)>& consume);
// Writes `bytes` to OUT ("-": standard output); a file is replaced atomically.
bool WriteOutput(const std::string& out, std::string_view bytes);

// Standard output through its buffer. Once a write fails (a reader that went away), that is told
// once, nothing more is written and every call returns false.
bool WriteText(std::string_view text);
bool WriteLine(std::string_view text);  // `text` and a line feed
// Empties the buffer: the check that standard output was written, at the end of every run.
bool FlushStandardOutput();

}  // namespace Quillmere
