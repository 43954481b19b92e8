// Find Next with a text that occurs nowhere: one press runs through the whole document to the
// end-of-list message.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/BenchFiles.h"
#include "document/FindNext.h"

using namespace Quillmere;

namespace {

// The generated files hold only upper-case words, names and numbers; this never occurs in them.
const std::string AbsentText = "quillmere bench: absent";

class CountingFindView : public FindView {
  public:
    void ShowEntry(int) override { ++shown; }
    void ShowFoundText(std::size_t, std::size_t) override {}
    void ShowInformation(const std::string&) override { ++informed; }
    void SetPaneReadOnly(bool) override {}
    void ShowFindDialog() override {}
    int shown = 0;
    int informed = 0;
};

void BM_FindNextMiss(benchmark::State& state) {
    const int megabytes = static_cast<int>(state.range(0));
    const LoadedDocument& document = LoadedBenchDocument(megabytes);
    CountingFindView view;
    for (auto _ : state) {
        SearchState search;
        search.SearchActive = 1;
        const FindOutcome outcome =
            FindNext(document.entries, document.captions, search, view, AbsentText);
        if (outcome != FindOutcome::NotFound) {
            state.SkipWithError("the absent text was found");
            break;
        }
    }
    if (view.shown != 0) state.SkipWithError("an entry was shown");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(BenchFileSize(megabytes)));
    state.counters["entries"] = static_cast<double>(document.entries.size());
}

}  // namespace

BENCHMARK(BM_FindNextMiss)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
