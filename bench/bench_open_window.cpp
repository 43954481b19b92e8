// Opening a generated thing file in the main window the way its Open command does (a press of
// Button1, the open dialog answered with the file), offscreen, until the window is ready for
// input again; beside `tngtool captions` on the same file, run as its own process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "document/Unit3.h"
#include "platform/Responder.h"
#include "platform/TApplication.h"
#include "ui/ApplicationTitle.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

using namespace Quillmere;

extern char** environ;

namespace {

// Answers the open dialog with the file under test; no other question is expected.
class OpenFileResponder : public Responder {
  public:
    TMsgDlgBtn AskMessage(const MessageQuestion&) override {
        ++unexpectedQuestions;
        return mbNo;
    }
    std::optional<std::string> AskFileName(const FileQuestion&) override { return path; }

    std::string path;
    int unexpectedQuestions = 0;
};

OpenFileResponder responder;

// The state after start-up, so that every timed Open starts from an empty window.
void emptyWindow() {
    Entries.clear();
    Entries.shrink_to_fit();
    Form1->ListBox1->Items->Clear();
    QApplication::processEvents();
}

void BM_OpenInMainWindow(benchmark::State& state) {
    const int megabytes = static_cast<int>(state.range(0));
    responder.path = BenchFile(megabytes);
    auto* openButton = static_cast<QAbstractButton*>(Form1->Button1->Widget());
    for (auto _ : state) {
        state.PauseTiming();
        emptyWindow();
        state.ResumeTiming();
        openButton->click();
        // Ready for input: the list's relayout and repaint that the open queued have run.
        QApplication::processEvents();
    }
    const int captions = Form1->ListBox1->Items->Count();
    if (captions == 0 || Entries.size() != static_cast<std::size_t>(captions)) {
        state.SkipWithError("the file did not open");
    } else if (Form1->ListBox1->HorizontalExtent() <= 0) {
        state.SkipWithError("the horizontal extent was not set");
    } else if (responder.unexpectedQuestions != 0) {
        state.SkipWithError("the open asked a question");
    }
    state.counters["entries"] = captions;
    emptyWindow();
}

// Open again while the same file's document is open: the closed document is freed too.
void BM_OpenOverOpenDocument(benchmark::State& state) {
    responder.path = BenchFile(static_cast<int>(state.range(0)));
    auto* openButton = static_cast<QAbstractButton*>(Form1->Button1->Widget());
    openButton->click();
    QApplication::processEvents();
    for (auto _ : state) {
        openButton->click();
        QApplication::processEvents();
    }
    if (Entries.empty() || responder.unexpectedQuestions != 0) {
        state.SkipWithError("the file did not open");
    }
    emptyWindow();
}

// The file named at start, as `quillmere FILE` and `quillmere FILE:LINE` open it: the 20 MB
// entry's file, whole (line 0) or at its line 600,000, until the window is ready for input.
void BM_OpenNamedFile(benchmark::State& state) {
    const std::string path = BenchLargeEntryFile(20);
    const auto line = static_cast<std::uint64_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Form1->Memo1->Clear();
        emptyWindow();
        state.ResumeTiming();
        if (line == 0) {
            Form1->OpenFile(path);
        } else {
            Form1->OpenFile(path, line);
        }
        QApplication::processEvents();
    }
    if (line != 0 && Form1->ListBox1->ItemIndex() < 0) state.SkipWithError("no entry shown");
    Form1->Memo1->Clear();
    emptyWindow();
}

// tngtool captions IN >/dev/null, start to exit.
bool runCaptions(const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = QUILLMERE_TNGTOOL;
    std::string command = "captions";
    std::string input = path;
    char* arguments[] = {program.data(), command.data(), input.data(), nullptr};
    pid_t child = 0;
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return failed == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void BM_TngtoolCaptions(benchmark::State& state) {
    const std::string path = BenchFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!runCaptions(path)) {
            state.SkipWithError("tngtool captions failed");
            break;
        }
    }
}

// The console report, keeping the shortest wall-clock time of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            double& best =
                bestSeconds
                    .try_emplace(run.benchmark_name(), std::numeric_limits<double>::infinity())
                    .first->second;
            best = std::min(best, run.real_accumulated_time / static_cast<double>(run.iterations));
        }
    }
    std::map<std::string, double> bestSeconds;
};

void printRatios(const RatioReporter& reporter) {
    for (const auto& [name, seconds] : reporter.bestSeconds) {
        const std::string prefix = "BM_OpenInMainWindow/";
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string size =
            name.substr(prefix.size(), name.find('/', prefix.size()) - prefix.size());
        const auto captions =
            reporter.bestSeconds.find("BM_TngtoolCaptions/" + size + "/real_time");
        if (captions == reporter.bestSeconds.end()) continue;
        std::printf("open in main window / tngtool captions, %s MB: %.2f (target <= 1.3)\n",
                    size.c_str(), seconds / captions->second);
    }
}

}  // namespace

BENCHMARK(BM_OpenInMainWindow)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenOverOpenDocument)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenNamedFile)->Arg(0)->Arg(600000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TngtoolCaptions)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

    TApplication application(argc, argv);
    Application->Initialize();
    Application->SetTitle(ApplicationTitle);
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Form1->Show();
    SetResponder(&responder);
    QApplication::processEvents();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    SetResponder(nullptr);
    Entries.clear();
    return 0;
}
