// Quillmere: starts the application with its main window and the Add NewThing window.
#include "document/Unit3.h"
#include "platform/TApplication.h"
#include "ui/ApplicationTitle.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    Application->Initialize();
    Application->SetTitle(ApplicationTitle);
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Application->Run();
    Entries.clear();
    return 0;
}
