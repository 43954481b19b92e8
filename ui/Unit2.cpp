#include "ui/Unit2.h"

#include "document/Editing.h"
#include "document/ThingTypes.h"
#include "document/Unit3.h"
#include "ui/ApplicationTitle.h"
#include "ui/Unit1.h"

namespace Quillmere {

TForm2* Form2 = nullptr;

const std::vector<std::string>& TForm2::ThingTypes() {
    static const std::vector<std::string> types(ThingTypeNames.begin(), ThingTypeNames.end());
    return types;
}

TForm2::TForm2() {
    SetCaption("Add NewThing");
    SetPosition(377, 137);
    SetClientSize(209, 153);
    SetFixedSingleBorder();
    UseButtonFaceColour();
    SetIcon(ApplicationIcon);
    SetFont(WindowFonts(), 11);
    CreateComponents();
    PlaceComponents();
    ConnectHandlers();
    SetActiveControl(ComboBox1);
}

void TForm2::CreateComponents() {
    GroupBox1 = new TGroupBox(this);
    ComboBox1 = new TComboBox(GroupBox1);
    GroupBox2 = new TGroupBox(this);
    ComboBox2 = new TComboBox(GroupBox2);
    Button1 = new TButton(this);
    GoKey = new TShortCut(this, "Return");
    GoKeypadKey = new TShortCut(this, "Enter");
    CloseKey = new TShortCut(this, "Esc");
}

void TForm2::PlaceComponents() {
    GroupBox1->SetBounds(8, 8, 193, 49);
    GroupBox1->SetCaption("Section");
    GroupBox1->SetTabOrder(0);
    ComboBox1->SetBounds(8, 16, 177, 21);
    ComboBox1->SetTabOrder(0);

    GroupBox2->SetBounds(8, 64, 193, 49);
    GroupBox2->SetCaption("NewThing type");
    GroupBox2->SetTabOrder(1);
    ComboBox2->SetBounds(8, 16, 177, 21);
    ComboBox2->SetSorted(true);
    for (const std::string& type : ThingTypes()) ComboBox2->Add(type);
    ComboBox2->SetItemIndex(0);
    ComboBox2->SetTabOrder(0);

    Button1->SetBounds(136, 128, 65, 17);
    Button1->SetCaption("Go");
    Button1->SetTabOrder(2);
    Button1->SetHint("Insert the new thing (Enter); Esc closes the window");
}

void TForm2::ConnectHandlers() {
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };
    GoKey->OnExecute = [this](TObject*) { Button1->Click(); };
    GoKeypadKey->OnExecute = [this](TObject*) { Button1->Click(); };
    CloseKey->OnExecute = [this](TObject*) { Close(); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
}

// Fills ComboBox1 with the sections of the open document, the first one selected.
void TForm2::FormShow(TObject* /*Sender*/) {
    const std::vector<std::string> rows =
        ListSections(Entries, Form1->Captions(), SectionEntryIndex);
    ShowSections(rows, rows.empty() ? -1 : 0);
}

void TForm2::ShowSections(const std::vector<std::string>& rows, int selected) {
    ComboBox1->Clear();
    for (const std::string& name : rows) ComboBox1->Add(name);
    ComboBox1->SetItemIndex(selected);
}

// Inserts a thing of the chosen type after the chosen section start and closes the window.
// With no section chosen it does nothing. A row gone stale while the main window changed the
// document inserts nothing: the sections are listed afresh, the chosen one selected again if it
// still stands.
void TForm2::Button1Click(TObject* /*Sender*/) {
    int s = ComboBox1->ItemIndex();
    if (s < 0) return;
    std::vector<std::string> rows;
    for (int row = 0; row < ComboBox1->Count(); ++row) rows.push_back(ComboBox1->Get(row));
    if (!ChosenSectionStands(Entries, Form1->Captions(), rows, SectionEntryIndex, s)) {
        ShowSections(rows, s);
        return;
    }
    const int n = InsertNewThing(Entries, Form1->Captions(), Form1->Edit, SectionEntryIndex, s,
                                 ComboBox2->Text());
    Form1->Recovery().EntryInserted(n);
    Form1->ShowEntry(n);
    Backup.clear();
    SectionEntryIndex.clear();
    Form1->Edit.Modified = 1;
    Close();
}

// Refreshes the main list's count hint and empties ComboBox1; the window is only hidden.
void TForm2::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {
    Form1->ListBox1->SetHint(CountText(Entries.size()));
    ComboBox1->Clear();
}

}  // namespace Quillmere
