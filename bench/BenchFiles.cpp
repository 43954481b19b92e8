#include "bench/BenchFiles.h"

#include <filesystem>
#include <memory>

#include "document/ThingFile.h"
#include "bench/ThingFileGenerator.h"

using namespace Quillmere;

namespace {

std::string dataPath(int megabytes, const char* suffix) {
    // 10 with "-entry.tng" gives "/10mb-entry.tng" under the data directory.
    return std::string(QUILLMERE_BENCH_DATA) + "/" + std::to_string(megabytes) + "mb" + suffix;
}

}  // namespace

std::string BenchFile(int megabytes) {
    const std::string path = dataPath(megabytes, ".tng");
    if (!std::filesystem::exists(path)) {
        std::filesystem::create_directories(QUILLMERE_BENCH_DATA);
        // The cast comes before the product, which in a 32-bit int would overflow from 2048 MiB
        // on.
        WriteThingFileAt(path, static_cast<std::size_t>(megabytes) * 1024 * 1024);
    }
    return path;
}

namespace {

template <typename Writer>
std::string madeOnFirstUse(const std::string& path, int megabytes, Writer write) {
    if (!std::filesystem::exists(path)) {
        std::filesystem::create_directories(QUILLMERE_BENCH_DATA);
        write(path, static_cast<std::size_t>(megabytes) * 1024 * 1024);
    }
    return path;
}

}  // namespace

std::string BenchLargeEntryFile(int megabytes) {
    if (megabytes == 0) {
        // The small entry a large one is compared with: 1 KiB, about a paneful of lines.
        const std::string path = std::string(QUILLMERE_BENCH_DATA) + "/1kb-entry.tng";
        if (!std::filesystem::exists(path)) {
            std::filesystem::create_directories(QUILLMERE_BENCH_DATA);
            WriteLargeEntryFileAt(path, 1024);
        }
        return path;
    }
    return madeOnFirstUse(dataPath(megabytes, "-entry.tng"), megabytes, WriteLargeEntryFileAt);
}

std::string BenchSingleLineFile(int megabytes) {
    return madeOnFirstUse(dataPath(megabytes, "-line.tng"), megabytes, WriteSingleLineFileAt);
}

std::size_t BenchFileSize(int megabytes) {
    // Asking for the size also makes the file when it is missing.
    return static_cast<std::size_t>(std::filesystem::file_size(BenchFile(megabytes)));
}

std::string AdversarialBenchFile(const AdversarialFile& file) {
    const std::string path =
        std::string(QUILLMERE_BENCH_DATA) + "/adversarial-" + std::string(file.name) + ".tng";
    if (!std::filesystem::exists(path)) {
        std::filesystem::create_directories(QUILLMERE_BENCH_DATA);
        WriteAdversarialFileAt(path, file.kind);
    }
    return path;
}

std::string BenchOutputPath(int megabytes) { return dataPath(megabytes, ".saved.tng"); }

const LoadedDocument& LoadedBenchDocument(int megabytes) {
    static int loadedSize = 0;
    static std::unique_ptr<LoadedDocument> document;
    if (document == nullptr || loadedSize != megabytes) {
        // Frees the old document before the new one is built. A reference returned earlier is dead
        // from here on.
        document.reset();
        document = std::make_unique<LoadedDocument>();
        LoadThingFile(BenchFile(megabytes), document->entries, document->captions);
        loadedSize = megabytes;
    }
    return *document;
}
