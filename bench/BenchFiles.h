// The generated thing files the benchmarks run on, made on first use in bench/data/.
#pragma once

#include <cstddef>
#include <string>

#include "bench/AdversarialFiles.h"
#include "document/Unit3.h"

using namespace Quillmere;

// The path of the generated file of about `megabytes` MiB, writing it first when it is missing.
std::string BenchFile(int megabytes);

// The file's size in bytes.
std::size_t BenchFileSize(int megabytes);

// A file holding one thing of about `megabytes` MiB (many lines), made on first use.
std::string BenchLargeEntryFile(int megabytes);  // 0: an entry of 1 KiB
// A file that is one `NewThing` line of about `megabytes` MiB, made on first use.
std::string BenchSingleLineFile(int megabytes);
// The path of a generated adversarial file, writing it first when it is missing.
std::string AdversarialBenchFile(const AdversarialFile& file);

// A path for saving beside the generated files; nothing is written to it here.
std::string BenchOutputPath(int megabytes);

// A document loaded from a generated file.
struct LoadedDocument {
    EntryList entries;
    VectorCaptionList captions;
};

// The document of the generated file, loaded once and kept until another size is asked for, so
// that only one large document is in memory at a time.
const LoadedDocument& LoadedBenchDocument(int megabytes);
