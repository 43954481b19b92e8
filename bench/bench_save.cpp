// Writing a thing file: SaveThingFile beside the input (temporary file, flush, rename), and the
// bytes alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/BenchFiles.h"
#include "document/ThingFile.h"

using namespace Quillmere;

namespace {

// Times turning a loaded document into the bytes of a thing file in three ways: saved to disk,
// built as a new string each time, and built into one string kept between iterations. The document
// comes from `LoadedBenchDocument` before the loop, so loading it is not timed. Each benchmark
// reports its output size times the iterations, which the library prints as throughput.
void BM_SaveThingFile(benchmark::State& state) {
    const int megabytes = static_cast<int>(state.range(0));
    const LoadedDocument& document = LoadedBenchDocument(megabytes);
    const std::string output = BenchOutputPath(megabytes);
    for (auto _ : state) {
        SaveThingFile(output, document.entries, document.captions);
    }
    // The size is read from the saved file, so the removal has to come after this.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(output)));
    std::filesystem::remove(output);
}

void BM_ThingFileBytes(benchmark::State& state) {
    const int megabytes = static_cast<int>(state.range(0));
    const LoadedDocument& document = LoadedBenchDocument(megabytes);
    // Kept outside the loop because `bytes` is gone at the end of each iteration.
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string bytes = ThingFileBytes(document.entries, document.captions);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size));
}

// The recovery copy's snapshot, taken on the window's thread into room made before.
void BM_ThingFileBytesIntoKeptRoom(benchmark::State& state) {
    const int megabytes = static_cast<int>(state.range(0));
    const LoadedDocument& document = LoadedBenchDocument(megabytes);
    std::string bytes;
    // This untimed call grows `bytes` to the full size, so the first timed one does not pay for
    // that growth.
    ThingFileBytesInto(document.entries, document.captions, bytes);
    for (auto _ : state) {
        ThingFileBytesInto(document.entries, document.captions, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}

}  // namespace

// Saving waits for the disk, so wall-clock time is what counts.
BENCHMARK(BM_SaveThingFile)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ThingFileBytes)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThingFileBytesIntoKeptRoom)->Arg(100)->Unit(benchmark::kMillisecond);

// Supplies `main`; no window is needed here.
BENCHMARK_MAIN();
