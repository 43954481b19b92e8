// Quillmere: starts the application with its main window and the Add NewThing window.
#include <csignal>

#include "platform/TApplication.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "document/Unit3.h"

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);  // a broken pipe is an I/O error like any other, not death
    TApplication application(argc, argv);
    Application->Initialize();
    Application->SetTitle("Quillmere by Ozzerin");
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Application->Run();
    Entries.clear();
    return 0;
}
