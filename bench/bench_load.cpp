// Reading a thing file: from disk as Open does, and from bytes already in memory; the realistic
// generated files beside the adversarial ones, compared by their time per MiB.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bench/BenchFiles.h"
#include "document/ThingFile.h"

using namespace Quillmere;

namespace {

void reportBytes(benchmark::State& state, std::size_t bytes, std::size_t entries) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes));
    state.counters["entries"] = static_cast<double>(entries);
    // Seconds per MiB read: the figure that must stay flat across inputs.
    state.counters["s_per_MiB"] = benchmark::Counter(
        static_cast<double>(bytes) / (1 << 20),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void reportFile(benchmark::State& state, int megabytes, std::size_t entries) {
    reportBytes(state, BenchFileSize(megabytes), entries);
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Times `read(entries, captions)` into a fresh document each round; emptying the lists belongs
// to the next Open, not to this one. Returns the number of entries read.
template <class Read>
std::size_t timeReading(benchmark::State& state, Read read) {
    std::size_t entries = 0;
    for (auto _ : state) {
        auto document = std::make_unique<LoadedDocument>();
        read(document->entries, document->captions);
        entries = document->entries.size();
        benchmark::DoNotOptimize(document->entries.data());
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    return entries;
}

// Open's own work: LoadThingFile into an empty entry list and caption list.
void BM_LoadThingFile(benchmark::State& state) {
    const int megabytes = static_cast<int>(state.range(0));
    const std::string path = BenchFile(megabytes);
    reportFile(state, megabytes, timeReading(state, [&](auto& readEntries, auto& captions) {
                   LoadThingFile(path, readEntries, captions);
               }));
}

// The same without the file: how much of the load is splitting lines and building entries.
void BM_ReadThingBytes(benchmark::State& state) {
    const int megabytes = static_cast<int>(state.range(0));
    const std::string bytes = fileBytes(BenchFile(megabytes));
    reportFile(state, megabytes, timeReading(state, [&](auto& readEntries, auto& captions) {
                   ReadThingBytes(bytes, readEntries, captions);
               }));
}

// LoadThingFile on one adversarial file, as Open reads it.
void BM_LoadAdversarial(benchmark::State& state) {
    const AdversarialFile& file = AdversarialFiles.at(static_cast<std::size_t>(state.range(0)));
    const std::string path = AdversarialBenchFile(file);
    std::size_t entries = timeReading(state, [&](auto& readEntries, auto& captions) {
        LoadThingFile(path, readEntries, captions);
    });
    state.SetLabel(std::string(file.name));
    reportBytes(state, std::filesystem::file_size(path), entries);
}

void BM_ReadAdversarialBytes(benchmark::State& state) {
    const AdversarialFile& file = AdversarialFiles.at(static_cast<std::size_t>(state.range(0)));
    const std::string bytes = fileBytes(AdversarialBenchFile(file));
    std::size_t entries = timeReading(state, [&](auto& readEntries, auto& captions) {
        ReadThingBytes(bytes, readEntries, captions);
    });
    state.SetLabel(std::string(file.name));
    reportBytes(state, bytes.size(), entries);
}

}  // namespace

BENCHMARK(BM_LoadThingFile)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadThingBytes)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAdversarial)
    ->DenseRange(0, AdversarialFiles.size() - 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAdversarialBytes)
    ->DenseRange(0, AdversarialFiles.size() - 1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
