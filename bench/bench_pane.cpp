// The main window with one large entry, offscreen: clicking its caption, typing one character in
// it, and opening a file that is one long line; each until the window is ready for input again.
// `bench_pane --memory entry|line MB` instead opens the file, clicks its thing, types one
// character and prints the process's memory beside the file's size; `bench_pane --paste MB
// PASTE_MB` pastes PASTE_MB MiB into the middle of the MB entry and prints what it added.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "bench/BenchFiles.h"
#include "platform/AnsiText.h"
#include "platform/Responder.h"
#include "platform/TApplication.h"
#include "rtl/System.h"
#include "ui/EarlyRead.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

using namespace Quillmere;

namespace {

// Times work in one main window that the whole process shares: `Form1`, `Entries` and `responder`
// live on from one benchmark to the next. A file is opened by clicking `Button1`, and the dialog
// this brings up is answered from `responder.path`. Steps on the window end in `settle()`, so the
// events they queue count towards the step that caused them. Benchmarks that open a file in the
// window check that its thing is there, and finish with `emptyWindow()`, so the next one starts
// from nothing. `main` has to create the forms and install the responder before the first open.
class OpenFileResponder : public Responder {
  public:
    TMsgDlgBtn AskMessage(const MessageQuestion&) override { return mbNo; }
    std::optional<std::string> AskFileName(const FileQuestion&) override { return path; }
    std::string path;
};

OpenFileResponder responder;

// Runs the events already pending, such as queued layout and paint; inside a timed stretch their
// cost is therefore counted.
void settle() { QApplication::processEvents(); }

void openFile(const std::string& path) {
    // Set before the click, because `click()` emits its signal before it returns and the dialog
    // may ask for the name by then.
    responder.path = path;
    static_cast<QAbstractButton*>(Form1->Button1->Widget())->click();
    settle();
}

// A click of the mouse on caption k, as the user makes it.
void clickCaption(int k) {
    QListView* view = Form1->ListBox1->View();
    // Scrolled to first: `visualRect` gives viewport coordinates, and for a row out of view the
    // click would land outside the viewport.
    view->scrollTo(view->model()->index(k, 0));
    const QRect row = view->visualRect(view->model()->index(k, 0));
    // The click goes 20 pixels into the row, or to the middle of a narrow view: with the row at 0
    // and a viewport 30 wide, x is min(20, 15) = 15.
    QTest::mouseClick(
        view->viewport(), Qt::LeftButton, Qt::NoModifier,
        QPoint(std::min(row.left() + 20, view->viewport()->width() / 2), row.center().y()));
    settle();
}

// The index of the only thing entry of the generated file.
int thingCaption() {
    for (int k = 0; k < Form1->ListBox1->Items->Count(); ++k) {
        // `rfind` with position 0 matches only at the start of the caption, so "NewThing" further
        // along does not count.
        if (Form1->ListBox1->Items->Get(k).rfind("NewThing", 0) == 0) return k;
    }
    // Callers use the result as an index into `Entries`, so -1 has to be ruled out first;
    // `opened()` does that.
    return -1;
}

void typeCharacter(char character) {
    QTest::keyClick(Form1->Memo1->Editor(), character);
    settle();
}

enum class Where { Top, Middle, End };

// The cursor at the top, in the middle or at the end of the entry, scrolled into view.
void placeCursor(Where where) {
    TextPane* editor = Form1->Memo1->Editor();
    const std::size_t size = editor->Text().Size();
    // The half is rounded down, so a text of 7 has its middle at 3; in an empty text all three
    // places are 0.
    const std::size_t at = where == Where::Top ? 0 : where == Where::Middle ? size / 2 : size;
    // Equal ends select nothing, so the next key inserts a character instead of replacing text.
    editor->SetSelection(at, at);
    editor->setFocus();
    settle();
}

std::string fileFor(const benchmark::State& state, bool singleLine) {
    const int megabytes = static_cast<int>(state.range(0));
    return singleLine ? BenchSingleLineFile(megabytes) : BenchLargeEntryFile(megabytes);
}

void emptyWindow() {
    Form1->Memo1->Clear();
    Entries.clear();
    Form1->ListBox1->Items->Clear();
    // `stored()` looks for `Modified` equal to 1; a value left from an earlier typing benchmark
    // could satisfy it without any new typing.
    Form1->Edit = EditState{};
    settle();
}

// `SkipWithError` marks the run as failed but does not leave the calling function, hence the
// result: a caller about to index `Entries` must return on false.
bool opened(benchmark::State& state) {
    if (thingCaption() < 0) {
        state.SkipWithError("the file did not open");
        return false;
    }
    return true;
}

void BM_Open(benchmark::State& state, bool singleLine) {
    const std::string path = fileFor(state, singleLine);
    for (auto _ : state) {
        // Emptying is left out of the time, yet done before each open, so no iteration pays for
        // closing the document of the one before.
        state.PauseTiming();
        emptyWindow();
        state.ResumeTiming();
        openFile(path);
    }
    opened(state);
    emptyWindow();
}

void BM_ClickCaption(benchmark::State& state, bool singleLine) {
    openFile(fileFor(state, singleLine));
    if (!opened(state)) return;
    // Looked up once, outside the loop; clicking does not reorder the captions, so the index holds
    // for every iteration.
    const int thing = thingCaption();
    for (auto _ : state) {
        state.PauseTiming();
        Form1->Memo1->Clear();  // the next click shows the whole entry again
        settle();
        state.ResumeTiming();
        clickCaption(thing);
    }
    // Compared after the loop, so it checks the last click only and adds nothing to the timing.
    if (Form1->Memo1->Text() != Entries[static_cast<std::size_t>(thing)]) {
        state.SkipWithError("the pane does not show the entry");
    }
    emptyWindow();
}

bool stored(benchmark::State& state, int thing) {
    // Typing has to reach the document, not just the pane: the entry must equal the pane's text
    // and the edit state must say modified.
    if (Entries[static_cast<std::size_t>(thing)] != Form1->Memo1->Text() ||
        Form1->Edit.Modified != 1) {
        state.SkipWithError("the typing was not stored");
        return false;
    }
    return true;
}

void BM_TypeOneCharacter(benchmark::State& state, bool singleLine, Where where) {
    openFile(fileFor(state, singleLine));
    if (!opened(state)) return;
    const int thing = thingCaption();
    clickCaption(thing);
    placeCursor(where);
    // The text is not reset between keys, so it grows by one character an iteration: 1,000
    // iterations add 1,000 characters to the entry.
    for (auto _ : state) typeCharacter('a');
    stored(state, thing);
    emptyWindow();
}

// The first key after the entry's caption was clicked and the cursor placed.
void BM_FirstKeyAfterClick(benchmark::State& state, bool singleLine, Where where) {
    openFile(fileFor(state, singleLine));
    if (!opened(state)) return;
    const int thing = thingCaption();
    for (auto _ : state) {
        state.PauseTiming();
        // Clearing makes the click below show the entry anew, so each timed key is again the first
        // one after a click.
        Form1->Memo1->Clear();
        settle();
        clickCaption(thing);
        placeCursor(where);
        state.ResumeTiming();
        typeCharacter('a');
    }
    stored(state, thing);
    emptyWindow();
}

// The same typing with the thing syntax drawn plain, for comparison in the same run.
void BM_TypeOneCharacterUncoloured(benchmark::State& state) {
    Form1->Memo1->Editor()->SetSyntaxColouring(false);
    BM_TypeOneCharacter(state, false, Where::Middle);
    // The editor is shared, so colouring is put back for later benchmarks, also when the inner one
    // returned early.
    Form1->Memo1->Editor()->SetSyntaxColouring(true);
}

// Drawing the view of the 20 MB entry's middle, with the thing syntax coloured or plain.
void BM_DrawView(benchmark::State& state, bool colouring) {
    openFile(BenchLargeEntryFile(static_cast<int>(state.range(0))));
    if (!opened(state)) return;
    clickCaption(thingCaption());
    placeCursor(Where::Middle);
    TextPane* editor = Form1->Memo1->Editor();
    // Switched only after the early return above, so a failed open cannot leave the colouring off.
    editor->SetSyntaxColouring(colouring);
    // `repaint()` draws before it returns, unlike `update()`, so no `settle()` is needed here.
    for (auto _ : state) editor->viewport()->repaint();
    editor->SetSyntaxColouring(true);
    emptyWindow();
}

// For comparison: a bare Qt plain-text editor showing the same file's text, none of our code.
void BM_PlainEditorShows(benchmark::State& state, bool singleLine) {
    QFile file(QString::fromStdString(fileFor(state, singleLine)));
    file.open(QIODevice::ReadOnly);
    // Latin-1 turns each byte into one character, and CR LF becomes a single line break.
    const QString text = QString::fromLatin1(file.readAll()).replace("\r\n", "\n");
    QPlainTextEdit editor;
    editor.setLineWrapMode(QPlainTextEdit::NoWrap);
    editor.resize(313, 249);
    editor.show();
    settle();
    for (auto _ : state) {
        state.PauseTiming();
        editor.clear();
        settle();
        state.ResumeTiming();
        editor.setPlainText(text);
        settle();
    }
}

// The conversions at the Qt boundary, both ways, on the large entry's bytes.
void BM_ConvertToPane(benchmark::State& state) {
    openFile(BenchLargeEntryFile(static_cast<int>(state.range(0))));
    if (!opened(state)) return;
    const std::string_view entry = Entries[static_cast<std::size_t>(thingCaption())].Bytes();
    for (auto _ : state) benchmark::DoNotOptimize(AnsiToPaneText(entry));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * entry.size()));
    emptyWindow();
}

void BM_ConvertFromPane(benchmark::State& state) {
    openFile(BenchLargeEntryFile(static_cast<int>(state.range(0))));
    if (!opened(state)) return;
    const std::string_view entry = Entries[static_cast<std::size_t>(thingCaption())].Bytes();
    const QString shown = AnsiToPaneText(entry).replace(u'\n', QChar(0x2029));
    for (auto _ : state) benchmark::DoNotOptimize(PaneTextToAnsi(shown));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * entry.size()));
    emptyWindow();
}

long statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // `field` needs its colon. For "VmRSS:   51200 kB", `strtol` skips the blanks and stops
        // after the digits, giving 51200.
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    }
    return -1;
}

int measureMemory(const std::string& kind, int megabytes) {
    const std::string path =
        kind == "line" ? BenchSingleLineFile(megabytes) : BenchLargeEntryFile(megabytes);
    const double fileKilobytes = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
    const long before = statusKilobytes("VmRSS:");
    openFile(path);
    const long afterOpen = statusKilobytes("VmRSS:");
    clickCaption(thingCaption());
    placeCursor(Where::Middle);
    typeCharacter('a');
    const long shown = statusKilobytes("VmRSS:");
    const long peak = statusKilobytes("VmHWM:");
    Form1->Recovery().WriteNow();  // the recovery copy of the typing, as 200 ms later
    const long withCopy = statusKilobytes("VmHWM:");
    std::printf("peak with the recovery copy taken %ld KiB\n", withCopy);
    std::printf(
        "%s %d MB: file %.0f KiB; RSS empty window %ld KiB, after open %ld KiB (%.2fx file),"
        " entry shown and typed in %ld KiB (%.2fx file; %.2fx above the empty window),"
        " peak %ld KiB (%.2fx file)\n",
        kind.c_str(), megabytes, fileKilobytes, before, afterOpen,
        static_cast<double>(afterOpen) / fileKilobytes, shown,
        static_cast<double>(shown) / fileKilobytes,
        static_cast<double>(shown - before) / fileKilobytes, peak,
        static_cast<double>(peak) / fileKilobytes);
    return 0;
}

// Pastes `pasteMegabytes` MiB of lines into the middle of the large entry: resident memory
// before and after, the clipboard already holding the text.
int measurePaste(int megabytes, int pasteMegabytes) {
    openFile(BenchLargeEntryFile(megabytes));
    clickCaption(thingCaption());
    placeCursor(Where::Middle);
    std::string pasted;
    const std::size_t wanted = static_cast<std::size_t>(pasteMegabytes) << 20;
    for (std::size_t n = 0; pasted.size() < wanted; ++n)
        pasted += "Pasted line " + std::to_string(n) + ";\r\n";
    QApplication::clipboard()->setText(AnsiToPaneText(pasted));
    const std::size_t bytes = pasted.size();
    std::string().swap(pasted);
    settle();
    const long before = statusKilobytes("VmRSS:");
    Form1->Memo1->Editor()->Paste();
    settle();
    const long after = statusKilobytes("VmRSS:");
    struct mallinfo2 heap = mallinfo2();
    std::printf("heap: arena %zu KiB, in use %zu KiB, free %zu KiB, mapped %zu KiB\n",
                heap.arena >> 10, heap.uordblks >> 10, heap.fordblks >> 10, heap.hblkhd >> 10);
    const bool stored = Entries[static_cast<std::size_t>(thingCaption())].Size() > bytes;
    std::printf(
        "paste %.1f MiB into the %d MB entry%s: RSS %ld KiB before, %ld KiB after: "
        "%.2fx what was pasted; peak %ld KiB\n",
        static_cast<double>(bytes) / (1 << 20), megabytes, stored ? "" : " (NOT STORED)", before,
        after, static_cast<double>(after - before) * 1024 / static_cast<double>(bytes),
        statusKilobytes("VmHWM:"));
    return stored ? 0 : 1;
}

}  // namespace

BENCHMARK(BM_ConvertToPane)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertFromPane)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ClickCaption, entry, false)
    ->Arg(0)
    ->Arg(1)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PlainEditorShows, entry, false)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TypeOneCharacter, entry_middle, false, Where::Middle)
    ->Arg(1)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TypeOneCharacter, entry_top, false, Where::Top)
    ->Arg(1)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FirstKeyAfterClick, entry_top, false, Where::Top)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_TypeOneCharacter, line_end, true, Where::End)
    ->Arg(5)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TypeOneCharacterUncoloured)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DrawView, coloured, true)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DrawView, plain, false)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Open, line, true)
    ->Arg(5)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ClickCaption, line, true)
    ->Arg(5)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_PlainEditorShows, line, true)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_TypeOneCharacter, line_middle, true, Where::Middle)
    ->Arg(5)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    SetUpHeap(false);  // as the program does
    const bool memory = argc == 4 && std::strcmp(argv[1], "--memory") == 0;
    const bool paste = argc == 4 && std::strcmp(argv[1], "--paste") == 0;
    if (!memory && !paste) {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    }
    int applicationArguments = 1;
    TApplication application(applicationArguments, argv);
    Application->Initialize();
    Application->SetTitle("Quillmere by Ozzerin");
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Form1->Show();
    SetResponder(&responder);
    settle();
    int status = 0;
    if (memory) {
        status = measureMemory(argv[2], std::atoi(argv[3]));
    } else if (paste) {
        status = measurePaste(std::atoi(argv[2]), std::atoi(argv[3]));
    } else {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    SetResponder(nullptr);
    Entries.clear();
    return status;
}
