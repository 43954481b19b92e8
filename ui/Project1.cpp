// Quillmere: starts the application with its main window and the Add NewThing window, and
// opens the file named on the command line, if any, once the main window is up, at the line
// named with it.
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "document/Unit3.h"
#include "platform/TApplication.h"
#include "rtl/System.h"
#include "ui/ApplicationTitle.h"
#include "ui/EarlyRead.h"
#include "ui/StartArguments.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

using namespace Quillmere;

namespace {

// Qt aborts when the display it is pointed at does not open (a server that is gone, one that
// refuses this user), after lines of its own. While Qt starts, its messages are held back: a
// fatal one ends the program with one line and status 1, as without a display; otherwise they
// are printed once Qt is up.
const StartArguments* starting = nullptr;
std::vector<std::string> heldMessages;

void holdStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fputs(DeadDisplayMessage(*starting).c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    const std::string category = context.category != nullptr ? context.category : "default";
    heldMessages.push_back((category == "default" ? "" : category + ": ") + text.toStdString());
}

void printHeldMessages() {
    for (const std::string& message : heldMessages) std::fprintf(stderr, "%s\n", message.c_str());
    heldMessages.clear();
}

}  // namespace

int main(int argc, char** argv) {
    PrepareStandardStreams();  // a broken pipe is an I/O error like any other, not death
    // Read before Qt starts: Qt aborts the program when it finds no display.
    const StartArguments start = ReadStartArguments(ProgramArguments(argc, argv));
    switch (start.action) {
        case StartArguments::Action::WrongCall:
            std::fputs(StartUsage, stderr);
            return 2;
        case StartArguments::Action::Help:
            std::fputs(StartHelp, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case StartArguments::Action::Version:
            std::fputs(StartVersion, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case StartArguments::Action::Edit:
            break;
    }
    if (!DisplayFound(start)) {
        std::fputs(NoDisplayMessage, stderr);
        return 1;
    }
    // The file is read while Qt starts; the open takes the read over when the file is unchanged.
    const bool readAhead = start.file && EarlyRead::Worthwhile(*start.file);
    SetUpHeap(readAhead);  // before any thread starts
    std::optional<EarlyRead> early;
    if (readAhead) early.emplace(*start.file, start.line);
    starting = &start;
    const QtMessageHandler qtHandler = qInstallMessageHandler(holdStartMessage);
    TApplication application(argc, argv);
    qInstallMessageHandler(qtHandler);
    printHeldMessages();
    Application->Initialize();
    Application->SetTitle(ApplicationTitle);
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    if (early) Form1->ReadAhead(&*early);
    if (start.file)
        Application->QueueHandler([&start] { Form1->OpenFile(*start.file, start.line); });
    if (!start.file) Application->QueueHandler([] { Form1->RestoreLeftWork(); });
    Application->Run();
    Entries.clear();
    return 0;
}
