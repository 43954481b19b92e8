// Quillmere: starts the application with its main window and the Add NewThing window.
#include "TApplication.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    Application->Initialize();
    Application->SetTitle("Quillmere by Ozzerin");
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Application->Run();
    Entries.clear();
    return 0;
}
