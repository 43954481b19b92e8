#include "ui/Unit1.h"

#include <QWidget>
#include <algorithm>
#include <cctype>
#include <utility>

#include "document/ThingFile.h"
#include "document/Unit3.h"
#include "platform/Abort.h"
#include "platform/AnsiText.h"
#include "platform/MessageDlg.h"
#include "platform/TApplication.h"
#include "rtl/Errors.h"
#include "ui/ApplicationTitle.h"
#include "ui/RowNotes.h"
#include "ui/Unit2.h"

namespace Quillmere {

TForm1* Form1 = nullptr;

namespace {

const std::string TngFilter = "Fable TNG file (*.tng)|*.tng";
const std::string SaveQuestion =
    "The content of the file has been modified.\r\nDo you want to save the change?";
const std::string DeleteRefusal = "You can't delete XXXSectionStart/End item from the list";

// A name ending in ".tng", in any case, as the desktop's thing file type matches it.
bool IsThingFileName(const std::string& path) {
    const std::string extension = ".tng";
    if (path.size() <= extension.size()) return false;
    return std::equal(extension.begin(), extension.end(), path.end() - extension.size(),
                      [](char wanted, char found) {
                          return wanted == std::tolower(static_cast<unsigned char>(found));
                      });
}

}  // namespace

const QStringList& WindowFonts() {
    // "MS Sans Serif", 11 pixels high, or the nearest sans-serif face the system has.
    static const QStringList fonts = {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans",
                                      "Arial",         "Nimbus Sans",          "DejaVu Sans"};
    return fonts;
}

TForm1::TForm1() {
    SetCaption(ApplicationTitle);
    SetPosition(220, 172);
    // The outer 537 x 340 less a 4-pixel frame and a 19-pixel title bar.
    SetClientSize(529, 313);
    UseButtonFaceColour();
    SetIcon(ApplicationIcon);
    SetFont(WindowFonts(), 11);
    CreateComponents();
    captions_ = std::make_unique<ListBoxCaptions>(*ListBox1->Items);
    recovery_ = std::make_unique<DocumentRecovery>(Entries, *captions_, Edit.Modified);
    PlaceComponents();
    ConnectHandlers();
    SetActiveControl(ListBox1);
    FormCreate(this);
}

TForm1::~TForm1() {
    if (Application != nullptr) Application->OnActivate = nullptr;
}

void TForm1::CreateComponents() {
    GroupBox1 = new TGroupBox(this);
    GroupBox2 = new TGroupBox(this);
    Button1 = new TButton(this);
    OpenDialog1 = new TOpenDialog(this);
    ListBox1 = new TListBox(GroupBox1);
    Memo1 = new TMemo(GroupBox2);
    Button2 = new TButton(this);
    SaveDialog1 = new TSaveDialog(this);
    Button3 = new TButton(this);
    FindDialog1 = new TFindDialog(this);
    Button4 = new TButton(this);
    PopupMenu1 = new TPopupMenu(this);
    Deleteitem1 = new TMenuItem(PopupMenu1);
    OpenFileKey = new TShortCut(this, "Ctrl+O");
    SaveKey = new TShortCut(this, "Ctrl+S");
    SaveFileKey = new TShortCut(this, "Ctrl+Shift+S");
    SearchKey = new TShortCut(this, "Ctrl+F");
    FindNextKey = new TShortCut(this, "F3");
    DeleteKey = new TShortCut(ListBox1, "Del", ShortCutScope::Control);
    AddNewThingKey = new TShortCut(this, "Ctrl+N");
    Splitter1 = new TSplitter(this);
}

void TForm1::PlaceComponents() {
    GroupBox1->SetBounds(8, 8, 177, 273);
    GroupBox1->SetAnchors(akLeft | akTop | akBottom);
    GroupBox1->SetCaption("NewThing/Section List");
    GroupBox1->SetTabOrder(0);
    ListBox1->SetBounds(8, 16, 161, 249);
    ListBox1->SetAnchors(akLeft | akTop | akBottom);
    ListBox1->SetItemHeight(13);
    ListBox1->SetPopupMenu(PopupMenu1);
    ListBox1->SetTabOrder(0);

    GroupBox2->SetBounds(192, 8, 329, 273);
    GroupBox2->SetAnchors(akLeft | akTop | akRight | akBottom);
    GroupBox2->SetCaption("Content");
    GroupBox2->SetTabOrder(1);
    Memo1->SetBounds(8, 16, 313, 249);
    Memo1->SetAnchors(akLeft | akTop | akRight | akBottom);
    Memo1->SetTabOrder(0);
    Splitter1->SetBounds(185, 8, 7, 273);
    Splitter1->SetAnchors(akLeft | akTop | akBottom);

    const struct {
        TButton* button;
        int left, width;
        TAnchors side;
        const char* caption;
        int tabOrder;
        const char* hint;  // with the command's keys
    } buttons[] = {
        {Button1, 8, 81, akLeft, "Open file", 2, "Open a thing file (Ctrl+O)"},
        {Button2, 104, 81, akLeft, "Save file", 3,
         "Save the document to a file you choose (Ctrl+Shift+S).\nCtrl+S saves it to the open "
         "file at once."},
        {Button3, 432, 89, akRight, "Search", 4,
         "Find a text in the entries (Ctrl+F).\nF3 finds the next one."},
        {Button4, 336, 89, akRight, "Add NewThing", 5,
         "Add a new thing after a section start (Ctrl+N)"}};
    for (const auto& placed : buttons) {
        placed.button->SetBounds(placed.left, 288, placed.width, 17);
        placed.button->SetAnchors(placed.side | akBottom);
        placed.button->SetCaption(placed.caption);
        placed.button->SetTabOrder(placed.tabOrder);
        placed.button->SetHint(placed.hint);
    }

    OpenDialog1->SetFilter(TngFilter);
    SaveDialog1->SetFilter(TngFilter);
    SaveDialog1->SetDefaultExt("tng");
    Deleteitem1->SetCaption("Delete item");
    Deleteitem1->SetShortCutText(DeleteKey->Keys());
}

void TForm1::ConnectHandlers() {
    auto handler = [this](void (TForm1::*method)(TObject*)) {
        return TNotifyEvent([this, method](TObject* Sender) { (this->*method)(Sender); });
    };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    Button1->OnClick = handler(&TForm1::Button1Click);
    Button2->OnClick = handler(&TForm1::Button2Click);
    Button3->OnClick = handler(&TForm1::Button3Click);
    FindDialog1->OnFind = handler(&TForm1::FindDialog1Find);
    FindDialog1->OnClose = handler(&TForm1::FindDialog1Close);
    Button4->OnClick = handler(&TForm1::Button4Click);
    ListBox1->OnClick = handler(&TForm1::ListBox1Click);
    Memo1->OnChange = handler(&TForm1::Memo1Change);
    PopupMenu1->OnPopup = handler(&TForm1::PopupMenu1Popup);
    Deleteitem1->OnClick = handler(&TForm1::Deleteitem1Click);
    // A command's key does what its button does, when the button is enabled.
    OpenFileKey->OnExecute = [this](TObject*) { Button1->Click(); };
    SaveFileKey->OnExecute = [this](TObject*) { Button2->Click(); };
    SearchKey->OnExecute = [this](TObject*) { Button3->Click(); };
    AddNewThingKey->OnExecute = [this](TObject*) { Button4->Click(); };
    SaveKey->OnExecute = handler(&TForm1::SaveKeyExecute);
    FindNextKey->OnExecute = handler(&TForm1::FindNextKeyExecute);
    DeleteKey->OnExecute = handler(&TForm1::DeleteKeyExecute);
    Splitter1->OnMoving = [this](int wanted) { return WidenList(wanted); };
    ListBox1->OnItemNote = [this](int k) { return RowNote(Entries, *captions_, k); };
    OnDragFiles = [this](TObject* Sender, const std::vector<std::string>& FileNames, bool& Accept) {
        FormDragFiles(Sender, FileNames, Accept);
    };
    OnDropFiles = [this](TObject* Sender, const std::vector<std::string>& FileNames) {
        FormDropFiles(Sender, FileNames);
    };
    SetAllowDropFiles(true);
    if (Application != nullptr)
        Application->OnActivate = [this](TObject* Sender) { ApplicationActivate(Sender); };
}

void TForm1::FormCreate(TObject* /*Sender*/) {
    Memo1->SetReadOnly(true);
    Button2->SetEnabled(false);
    Button3->SetEnabled(false);
    Button4->SetEnabled(false);
    Deleteitem1->SetEnabled(false);
    Search = SearchState{};
    Edit.Modified = 0;
}

void TForm1::SetCommandStates(bool hasCaptions) {
    Button2->SetEnabled(hasCaptions);
    Button3->SetEnabled(hasCaptions);
    Button4->SetEnabled(hasCaptions);
    Deleteitem1->SetEnabled(hasCaptions);
    LockPane(!hasCaptions);
}

// While the find dialog is open the pane stores nothing, so it takes no typing either.
void TForm1::LockPane(bool readOnly) { Memo1->SetReadOnly(readOnly || Search.SearchActive == 1); }

void TForm1::SetFileCaption(const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    Widget()->setWindowTitle(AnsiToQString(ApplicationTitle) + " (" + FileNameShown(name) + ")");
}

void TForm1::ConfirmSave() {
    switch (MessageDlg(SaveQuestion, mtConfirmation, {mbYes, mbNo, mbCancel})) {
        case mrYes:
            // Unsaved work is not dropped once the user asked to save it.
            if (!SaveFile()) Abort();
            break;
        case mrNo:
            // The copy goes with the document (replaced, or the window closed); a command that
            // stops before that keeps both.
            break;
        default:
            Abort();
    }
}

void TForm1::Button1Click(TObject* /*Sender*/) {
    if (Edit.Modified == 1) ConfirmSave();
    if (OpenDialog1->Execute()) LoadChosenFile();
}

// The read-ahead serves the first open only: one that stops before reading gives it up too.
void TForm1::OpenFile(const std::string& path, std::optional<std::uint64_t> line) {
    try {
        if (Edit.Modified == 1) ConfirmSave();
        OpenDialog1->SetFileName(path);
        if (const std::optional<LineInEntry> at = LoadChosenFile(line)) ShowFileLine(*at);
    } catch (...) {
        ReleaseReadAhead();
        throw;
    }
    ReleaseReadAhead();
}

void TForm1::ReleaseReadAhead() {
    if (earlyRead_ != nullptr) earlyRead_->Release();
    earlyRead_ = nullptr;
}

std::optional<LineInEntry> TForm1::LoadChosenFile(std::optional<std::uint64_t> line) {
    const std::string path = OpenDialog1->FileName();
    return LoadFile(path, AskToRestore(path), line);
}

// A line is looked for in the file only: the lines of a recovered copy are not the file's. The
// file is read into a document of its own first: a read that fails leaves the window as it was.
std::optional<LineInEntry> TForm1::LoadFile(const std::string& path,
                                            std::optional<RestoredWork> restored,
                                            std::optional<std::uint64_t> line) {
    // Taken before reading, so that a change made meanwhile counts as a change on disk.
    std::optional<FileIdentity> identity = IdentityOf(path);
    if (restored) identity = restored->copy.record.identity;
    ReadDocument read = ReadFileOrCopy(path, restored, line, identity);
    const std::optional<LineInEntry> at = read.at;
    TakeOverDocument(std::move(read), restored.has_value());
    SetFileCaption(path);
    SetDocumentFile(path, identity);
    if (restored)
        recovery_->TakeOver(*restored);
    else
        recovery_->FileRead();
    return at;
}

TForm1::ReadDocument TForm1::ReadFileOrCopy(const std::string& path,
                                            std::optional<RestoredWork>& restored,
                                            std::optional<std::uint64_t> line,
                                            const std::optional<FileIdentity>& identity) {
    ReadDocument read;
    std::optional<EarlyRead::Result> early;
    if (earlyRead_ != nullptr) {
        early = earlyRead_->Take(path, line, identity);  // given up either way
        if (restored) early.reset();
        earlyRead_ = nullptr;
    }
    if (early) {
        read.entries = std::move(early->entries);
        read.captions = std::move(early->captions);
        read.at = early->at;
        return read;
    }
    if (restored) {
        read.entries = std::move(restored->entries);
        read.captions = std::move(restored->captions);
        return read;
    }
    VectorCaptionList captions;
    if (line) {
        read.at = LoadThingFileAt(path, read.entries, captions, *line);
    } else {
        LoadThingFile(path, read.entries, captions);
    }
    read.captions = captions.takeItems();
    return read;
}

// The window's document gives way to one read whole.
void TForm1::TakeOverDocument(ReadDocument&& read, bool restored) {
    if (Form2 != nullptr && Form2->Visible()) Form2->Close();
    Memo1->Clear();
    foundTextShown_ = false;
    ListBox1->Items->Clear();
    recovery_->Discard();
    Entries = std::move(read.entries);
    captions_->appendMany(std::move(read.captions));
    ListBox1->SetHint(CountText(Entries.size()));
    FitHorizontalExtent();
    SetCommandStates(ListBox1->Items->Count() > 0);
    if (ListBox1->Items->Count() > 0) Edit.Modified = 0;
    if (restored) {
        Edit.Modified = 1;  // restored work is unsaved work, even without any entry
        Button2->SetEnabled(true);
    }
}

void TForm1::ShowFileLine(const LineInEntry& at) {
    ListBox1->SetItemIndex(at.entry);
    ListBox1Click(this);
    Memo1->ShowSelection(at.offset, at.offset);
    Memo1->SetFocus();
}

// The save dialog then proposes that file, so that saving over it is Enter and Yes.
void TForm1::SetDocumentFile(const std::string& path, const std::optional<FileIdentity>& identity) {
    documentPath_ = path;
    SaveDialog1->SetFileName(path);
    documentIdentity_ = identity;
    reloadOffered_.reset();
    recovery_->SetFile(path, identity);
}

void TForm1::RestoreLeftWork() {
    if (std::optional<RestoredWork> work = AskToRestoreLatest()) {
        const std::string path = work->copy.record.path;
        LoadFile(path, std::move(work));
    }
}

// Save onto the document's own file when another program changed it since: replace only when
// the user says so. `accepted` is then the version of the file the save may replace unasked;
// nothing when `path` is another file.
bool TForm1::MayReplace(const std::string& path, std::optional<ReplaceCheck>& accepted) {
    accepted.reset();
    if (!documentIdentity_ || RecoveryPathOf(path) != RecoveryPathOf(documentPath_)) return true;
    const std::optional<FileIdentity> now = IdentityOf(path);
    const auto ask = [path] {
        const std::string text = ShownFileName(path) +
                                 " has changed on disk since it was opened. Replace it with this "
                                 "document?";
        return MessageDlg(text, mtConfirmation, {mbYes, mbNo}, mbNo) == mrYes;
    };
    if (now && *now != *documentIdentity_ && !ask()) return false;
    accepted = ReplaceCheck{now, ask};
    return true;
}

// Back in the program, a document without unsaved changes whose file changed on disk is offered
// again as the file now is; each version of the file is offered once.
void TForm1::ApplicationActivate(TObject* /*Sender*/) {
    if (Edit.Modified != 0 || !documentIdentity_) return;
    const std::optional<FileIdentity> now = IdentityOf(documentPath_);
    if (!now || *now == *documentIdentity_ || now == reloadOffered_) return;
    reloadOffered_ = now;
    const std::string text = ShownFileName(documentPath_) + " has changed on disk. Reload it?";
    if (MessageDlg(text, mtConfirmation, {mbYes, mbNo}, mbYes) == mrYes) OpenFile(documentPath_);
}

void TForm1::FitHorizontalExtent() {
    ListBox1->SetHorizontalExtent(ListBox1->WidestItemWidth("x"));
}

int TForm1::WidenList(int wanted) {
    constexpr int ListRoom = 60, PaneRoom = 120;
    const int change =
        std::clamp(wanted, ListRoom - ListBox1->Width(), GroupBox2->Width() - PaneRoom);
    if (change == 0) return 0;
    GroupBox1->SetBounds(GroupBox1->Left(), GroupBox1->Top(), GroupBox1->Width() + change,
                         GroupBox1->Height());
    ListBox1->SetBounds(ListBox1->Left(), ListBox1->Top(), ListBox1->Width() + change,
                        ListBox1->Height());
    GroupBox2->SetBounds(GroupBox2->Left() + change, GroupBox2->Top(),
                         GroupBox2->Width() - change, GroupBox2->Height());
    return change;
}

void TForm1::Button2Click(TObject* /*Sender*/) { SaveFile(); }

bool TForm1::SaveFile() {
    if (!SaveDialog1->Execute()) return false;
    return SaveTo(SaveDialog1->FileName());
}

// Ctrl+S: the document goes back to its own file at once; without one, Save file asks where.
void TForm1::SaveKeyExecute(TObject* /*Sender*/) {
    if (!Button2->Enabled()) return;
    if (documentPath_.empty()) {
        SaveFile();
    } else {
        SaveTo(documentPath_);
    }
}

bool TForm1::SaveTo(const std::string& path) {
    std::optional<ReplaceCheck> accepted;
    if (!MayReplace(path, accepted)) return false;
    recovery_->WaitForWriter();
    // Asked again when another program changes the file while it is written.
    const std::optional<FileIdentity> written =
        accepted ? SaveThingFile(path, Entries, *captions_, *accepted)
                 : SaveThingFile(path, Entries, *captions_);
    if (!written) return false;
    SetFileCaption(path);
    MarkSaved(Entries, Edit, ListBox1->ItemIndex());
    SetDocumentFile(path, *written);
    recovery_->Discard();
    RemoveOwnCopiesOf(path);
    return true;
}

void TForm1::Button3Click(TObject* /*Sender*/) { BeginFind(Search, *this); }

void TForm1::FindDialog1Find(TObject* /*Sender*/) {
    FindNext(Entries, *captions_, Search, *this, FindDialog1->FindText());
}

// Back from the find dialog to a found text, the keys go to it: Ctrl+C copies it, typing
// replaces it.
void TForm1::FindDialog1Close(TObject* /*Sender*/) {
    EndFind(Search, *this);
    if (foundTextShown_) Memo1->SetFocus();
}

void TForm1::Button4Click(TObject* /*Sender*/) { Form2->Show(); }

void TForm1::ListBox1Click(TObject* /*Sender*/) {
    foundTextShown_ = false;
    EntryView shown = SelectEntry(Entries, *captions_, Edit, ListBox1->ItemIndex());
    LockPane(shown.readOnly);
    Memo1->ShowText(shown.text);
}

// The pane edits the entry it shows where it lives; a text the pane holds of its own (nothing
// selected yet, or the entry deleted meanwhile) is no entry's.
void TForm1::Memo1Change(TObject* /*Sender*/) {
    const int k = ListBox1->ItemIndex();
    if (k < 0 || static_cast<std::size_t>(k) >= Entries.size()) return;
    const LineText& entry = Entries[static_cast<std::size_t>(k)];
    if (!Memo1->Shows(entry)) return;
    const TextPane::Change& change = Memo1->LastChange();
    ShownEntryEdited(k, change.from, change.removed,
                     entry.Range(change.from, change.from + change.added));
}

// Every edit of an entry passes here: entry k's bytes [from, from + removed) gave way to
// `inserted`, which now stand at `from` in it.
void TForm1::ShownEntryEdited(int k, std::size_t from, std::size_t removed,
                              LineText::Pieces inserted) {
    EntryEdited(Entries, Edit, k);
    if (inserted.second.empty()) {
        recovery_->EntryEdited(k, from, removed, inserted.first);
    } else {
        recovery_->EntryEdited(k, from, removed,
                               std::string(inserted.first).append(inserted.second));
    }
    // Redrawing the row costs what its caption does, which can be a whole long line.
    if (EditReachesRowNote(from)) ListBox1->ItemNoteChanged(k);
}

void TForm1::PopupMenu1Popup(TObject* /*Sender*/) {
    Deleteitem1->SetEnabled(ListBox1->Items->Count() > 0);
}

void TForm1::Deleteitem1Click(TObject* /*Sender*/) {
    const int k = ListBox1->ItemIndex();
    if (!DeleteEntry(Entries, *captions_, k)) {
        MessageDlg(DeleteRefusal, mtError, {mbOK});
        return;
    }
    ListBox1->SetHint(CountText(Entries.size()));
    Edit.Modified = 1;  // a delete is unsaved work: asked about before the document goes
    recovery_->EntryDeleted(k);
}

// Del in the list: Delete item on the selected caption; with none selected, nothing.
void TForm1::DeleteKeyExecute(TObject* /*Sender*/) {
    if (Deleteitem1->Enabled() && ListBox1->ItemIndex() >= 0) Deleteitem1Click(this);
}

// F3: the next hit of the last search text, as Find Next gives it; with no search yet, the find
// dialog opens. Without the dialog, the pane stores nothing while the hit is shown, and is then
// as the dialog's closing leaves it, the keys on the found text.
void TForm1::FindNextKeyExecute(TObject* /*Sender*/) {
    if (!Button3->Enabled()) return;
    if (FindDialog1->Visible()) {
        if (!FindDialog1->FindText().empty()) FindDialog1Find(this);
        return;
    }
    if (Search.LastFindText.empty()) {
        Button3Click(this);
        return;
    }
    Search.SearchActive = 1;
    struct Unlock {
        TForm1& form;
        ~Unlock() {
            form.Search.SearchActive = 0;
            form.SetPaneReadOnly(false);
        }
    } unlock{*this};
    FindNext(Entries, *captions_, Search, *this, Search.LastFindText);
    if (foundTextShown_) Memo1->SetFocus();
}

void TForm1::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {
    if (Edit.Modified == 1) ConfirmSave();
    Entries.clear();
    recovery_->Discard();
}

void TForm1::FormDragFiles(TObject* /*Sender*/, const std::vector<std::string>& FileNames,
                           bool& Accept) {
    Accept = FileNames.size() == 1 && IsThingFileName(FileNames.front());
}

void TForm1::FormDropFiles(TObject* /*Sender*/, const std::vector<std::string>& FileNames) {
    if (FileNames.size() == 1) OpenFile(FileNames.front());
}

void TForm1::ShowEntry(int k) {
    if (k < 0 || static_cast<std::size_t>(k) >= Entries.size()) throw ListIndexError(k);
    foundTextShown_ = false;
    TakeEntrySnapshot(Entries, Edit, k);  // typed into once the find dialog closes, as a click
    Memo1->ShowText(Entries[static_cast<std::size_t>(k)]);
    ListBox1->SetItemIndex(k);
}

// The hit stays selected when the find dialog closes: Ctrl+C copies it, typing replaces it.
void TForm1::ShowFoundText(std::size_t from, std::size_t to) {
    Memo1->ShowSelection(from, to);
    foundTextShown_ = true;
}

void TForm1::ShowInformation(const std::string& text) { MessageDlg(text, mtInformation, {mbOK}); }

// Unlocked by the closing find dialog, the pane is as a click on the selected caption leaves it.
void TForm1::SetPaneReadOnly(bool readOnly) {
    const int k = ListBox1->ItemIndex();
    LockPane(readOnly || (k >= 0 && IsSectionMarker(*captions_, k)));
}

void TForm1::ShowFindDialog() { FindDialog1->Execute(); }

}  // namespace Quillmere
