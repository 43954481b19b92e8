// The main window: the entry list, the content pane, the four commands, the context menu and
// the open, save and find dialogs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/Editing.h"
#include "document/FindNext.h"
#include "document/ThingFile.h"
#include "platform/TButton.h"
#include "platform/TFindDialog.h"
#include "platform/TForm.h"
#include "platform/TGroupBox.h"
#include "platform/TListBox.h"
#include "platform/TMemo.h"
#include "platform/TMenuItem.h"
#include "platform/TOpenDialog.h"
#include "platform/TPopupMenu.h"
#include "platform/TSaveDialog.h"
#include "platform/TShortCut.h"
#include "platform/TSplitter.h"
#include "ui/EarlyRead.h"
#include "ui/ListBoxCaptions.h"
#include "ui/Recovery.h"

namespace Quillmere {

class TForm1 : public TForm, public FindView {
  public:
    TForm1();
    ~TForm1() override;

    TGroupBox* GroupBox1;
    TGroupBox* GroupBox2;
    TButton* Button1;
    TOpenDialog* OpenDialog1;
    TListBox* ListBox1;
    TMemo* Memo1;
    TButton* Button2;
    TSaveDialog* SaveDialog1;
    TButton* Button3;
    TFindDialog* FindDialog1;
    TButton* Button4;
    TPopupMenu* PopupMenu1;
    TMenuItem* Deleteitem1;
    // The commands' keys.
    TShortCut* OpenFileKey;
    TShortCut* SaveKey;
    TShortCut* SaveFileKey;
    TShortCut* SearchKey;
    TShortCut* FindNextKey;
    TShortCut* DeleteKey;
    TShortCut* AddNewThingKey;
    // Between the list and the content pane: widens the list's column.
    TSplitter* Splitter1;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void FindDialog1Find(TObject* Sender);
    void FindDialog1Close(TObject* Sender);
    void Button4Click(TObject* Sender);
    void ListBox1Click(TObject* Sender);
    void Memo1Change(TObject* Sender);
    void PopupMenu1Popup(TObject* Sender);
    void Deleteitem1Click(TObject* Sender);
    void SaveKeyExecute(TObject* Sender);
    void FindNextKeyExecute(TObject* Sender);
    void DeleteKeyExecute(TObject* Sender);
    void FormDragFiles(TObject* Sender, const std::vector<std::string>& FileNames, bool& Accept);
    void FormDropFiles(TObject* Sender, const std::vector<std::string>& FileNames);

    // Opens `path` as if it had been chosen in the open dialog, the save question first: the
    // file named at start and a file dropped on the window. With `line`, then shows the entry
    // holding that file line as a click on its caption would, the cursor at the line's start and
    // the focus in the pane; a line the file does not have selects nothing.
    void OpenFile(const std::string& path, std::optional<std::uint64_t> line = std::nullopt);

    // The file named at start, being read already: the first open takes the read over when it
    // opens that file as it is on disk, unchanged since. `read` outlives the window.
    void ReadAhead(EarlyRead* read) { earlyRead_ = read; }
    // Gives up what was read ahead, if it is still held.
    void ReleaseReadAhead();

    // At a start without a file: offers the newest work a process left unsaved.
    void RestoreLeftWork();
    // The program became the active one again.
    void ApplicationActivate(TObject* Sender);
    // The recovery copy of unsaved work.
    DocumentRecovery& Recovery() { return *recovery_; }

    void SetCommandStates(bool hasCaptions);
    void SetFileCaption(const std::string& path);

    // ListBox1's items as the document's caption list.
    CaptionList& Captions() { return *captions_; }

    // The search fields (SearchPos, HitCount, SearchActive, FirstHitFound, FirstHitIndex,
    // LastFindText) and the edit fields (Modified, EntrySnapshot).
    SearchState Search;
    EditState Edit;

    // FindView: what Find Next shows in this window.
    void ShowEntry(int k) override;
    void ShowFoundText(std::size_t from, std::size_t to) override;
    void ShowInformation(const std::string& text) override;
    void SetPaneReadOnly(bool readOnly) override;
    void ShowFindDialog() override;

  private:
    // The user edited entry k, which the pane shows: bytes [from, from + removed) of it gave way
    // to `inserted`.
    void ShownEntryEdited(int k, std::size_t from, std::size_t removed, LineText::Pieces inserted);

    void CreateComponents();
    void PlaceComponents();
    void ConnectHandlers();
    // Asks whether to save the changes; Cancel, and a Yes whose save did not happen, abort
    // the calling command.
    void ConfirmSave();
    // The pane's read-only state, kept read-only while the find dialog is open.
    void LockPane(bool readOnly);
    // Open file's steps after its dialog, with the file the dialog holds; where file line `line`
    // landed, when one is asked for.
    std::optional<LineInEntry> LoadChosenFile(std::optional<std::uint64_t> line = std::nullopt);
    // Those steps for `path`, the document `restored` when there is one.
    std::optional<LineInEntry> LoadFile(const std::string& path,
                                        std::optional<RestoredWork> restored,
                                        std::optional<std::uint64_t> line = std::nullopt);
    // A file or a recovered copy, read whole before the window's document gives way to it.
    struct ReadDocument {
        EntryList entries;
        std::vector<std::string> captions;
        std::optional<LineInEntry> at;
    };
    ReadDocument ReadFileOrCopy(const std::string& path, std::optional<RestoredWork>& restored,
                                std::optional<std::uint64_t> line,
                                const std::optional<FileIdentity>& identity);
    void TakeOverDocument(ReadDocument&& read, bool restored);
    void ShowFileLine(const LineInEntry& at);
    // The file the document was read from or last saved to, as it was then.
    void SetDocumentFile(const std::string& path, const std::optional<FileIdentity>& identity);
    // False when `path` is the document's file, changed on disk, and the user keeps it.
    bool MayReplace(const std::string& path, std::optional<ReplaceCheck>& accepted);
    // The Save file command; false when the user cancelled the save dialog.
    bool SaveFile();
    // Save file's steps after its dialog, onto `path`; false when the user keeps the file.
    bool SaveTo(const std::string& path);
    void FitHorizontalExtent();
    // Gives the list `wanted` pixels more width (less when negative) and the pane as many less,
    // each keeping some room; returns the change made. Layout only: nothing is kept.
    int WidenList(int wanted);

    std::unique_ptr<ListBoxCaptions> captions_;
    // The pane shows a text Find Next found, selected, and nothing has replaced it since.
    bool foundTextShown_ = false;
    std::unique_ptr<DocumentRecovery> recovery_;
    std::string documentPath_;
    std::optional<FileIdentity> documentIdentity_;
    std::optional<FileIdentity> reloadOffered_;  // the version of the file last offered
    EarlyRead* earlyRead_ = nullptr;
};

extern TForm1* Form1;

// The windows' font families, "MS Sans Serif" first, then the nearest faces.
const QStringList& WindowFonts();

}  // namespace Quillmere
