// Reading a thing file: from disk as Open does, and from bytes already in memory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bench/BenchFiles.h"
#include "document/ThingFile.h"

namespace {

void reportFile(benchmark::State& state, int megabytes, std::size_t entries) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(BenchFileSize(megabytes)));
    state.counters["entries"] = static_cast<double>(entries);
}

// Open's own work: LoadThingFile into an empty entry list and caption list.
void BM_LoadThingFile(benchmark::State& state) {
    const int megabytes = static_cast<int>(state.range(0));
    const std::string path = BenchFile(megabytes);
    std::size_t entries = 0;
    for (auto _ : state) {
        auto document = std::make_unique<LoadedDocument>();
        LoadThingFile(path, document->entries, document->captions);
        entries = document->entries.size();
        benchmark::DoNotOptimize(document->entries.data());
        state.PauseTiming();  // emptying the lists belongs to the next Open, not to this one
        document.reset();
        state.ResumeTiming();
    }
    reportFile(state, megabytes, entries);
}

// The same without the file: how much of the load is splitting lines and building entries.
void BM_ReadThingBytes(benchmark::State& state) {
    const int megabytes = static_cast<int>(state.range(0));
    std::ifstream in(BenchFile(megabytes), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t entries = 0;
    for (auto _ : state) {
        auto document = std::make_unique<LoadedDocument>();
        ReadThingBytes(bytes, document->entries, document->captions);
        entries = document->entries.size();
        benchmark::DoNotOptimize(document->entries.data());
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    reportFile(state, megabytes, entries);
}

}  // namespace

BENCHMARK(BM_LoadThingFile)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadThingBytes)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
