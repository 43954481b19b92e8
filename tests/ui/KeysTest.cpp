// The commands' keys, pressed where the user presses them, and the save that needs no dialog.
#include <QIcon>
#include <QTest>

#include "document/Unit3.h"
#include "tests/ui/MainWindowFixture.h"

using namespace Quillmere;

namespace {

class Keys : public MainWindow {
  protected:
    void SetUp() override {
        MainWindow::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form1->Widget()));
    }
    // The key as the focused widget of the active window gets it.
    static void Press(QKeySequence keys) {
        const QKeyCombination key = keys[0];
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
    }
    using MainWindow::Press;
    void OpenNorthAndEdit() {
        north = Fixture("north.tng");
        Open(north);
        ClickCaption(2);
        Type("X");
        ASSERT_EQ(form1->Edit.Modified, 1);
        form1->Memo1->SetFocus();
    }
    std::string north;
};

const std::string NorthEdited =
    "Version 2;\r\n\r\nXXXSectionStart North;\r\n\r\nNewThing AICreature;\r\nAlpha 4;\r\nBeta;"
    "\r\n\r\nNewThing Object;\r\nBeta;X\r\n\r\nXXXSectionEnd;\r\n\r\n";

TEST_F(Keys, CtrlSSavesTheOpenFileAtOnce) {
    OpenNorthAndEdit();
    responder.Reset();
    Press(QKeySequence("Ctrl+S"));
    EXPECT_TRUE(responder.log.empty()) << "no dialog, no question";
    EXPECT_EQ(ReadFile(north), NorthEdited);
    EXPECT_EQ(form1->Edit.Modified, 0);
    EXPECT_EQ(form1->Caption(), "Quillmere by Ozzerin (north.tng)");

    // Saved, the file is the document's as written: saving again asks nothing either.
    Type("Y");
    Press(QKeySequence("Ctrl+S"));
    EXPECT_TRUE(responder.log.empty());
    EXPECT_NE(ReadFile(north).find("Beta;XY\r\n"), std::string::npos);
}

TEST_F(Keys, CtrlSAsksBeforeReplacingAFileChangedOnDisk) {
    OpenNorthAndEdit();
    WriteFile(north, "Version 2;\r\n\r\nchanged elsewhere, and longer than before\r\n");
    responder.Reset();
    responder.AnswerMessage(mbNo);
    Press(QKeySequence("Ctrl+S"));
    ASSERT_EQ(responder.log, (std::vector<std::string>{"message:Confirmation"}));
    EXPECT_EQ(responder.messages[0].text,
              "north.tng has changed on disk since it was opened. Replace it with this document?");
    EXPECT_EQ(ReadFile(north), "Version 2;\r\n\r\nchanged elsewhere, and longer than before\r\n");
    EXPECT_EQ(form1->Edit.Modified, 1);

    responder.AnswerMessage(mbYes);
    Press(QKeySequence("Ctrl+S"));
    EXPECT_EQ(ReadFile(north), NorthEdited);
    EXPECT_EQ(form1->Edit.Modified, 0);
}

// An open that failed left the document as it was, its file with it: Ctrl+S saves that work to
// that file, never an empty document.
TEST_F(Keys, CtrlSAfterAFailedOpenSavesTheDocumentStillOpen) {
    OpenNorthAndEdit();
    responder.AnswerMessage(mbNo);
    Open(TempPath("missing.tng"));
    ASSERT_TRUE(form1->Button2->Enabled());
    responder.Reset();
    Press(QKeySequence("Ctrl+S"));
    EXPECT_TRUE(responder.log.empty());
    EXPECT_EQ(ReadFile(north), NorthEdited);
    EXPECT_EQ(form1->Edit.Modified, 0);
}

TEST_F(Keys, TheSaveDialogProposesTheOpenFile) {
    OpenNorthAndEdit();
    responder.AnswerFile(north);
    Press(QKeySequence("Ctrl+Shift+S"));
    ASSERT_EQ(responder.files.size(), 2u);
    EXPECT_EQ(responder.files[1].kind, FileDialogKind::Save);
    EXPECT_EQ(responder.files[1].initialPath, north);
    EXPECT_EQ(ReadFile(north), NorthEdited);

    // Another file opened: the dialog proposes that one, not the last one saved to.
    const std::string wide = Fixture("wide.tng");
    Open(wide);
    responder.AnswerFile(std::nullopt);
    Press(form1->Button2);
    EXPECT_EQ(responder.files.back().initialPath, wide);
}

TEST_F(Keys, EachCommandKeyDoesWhatItsButtonDoes) {
    Open(Fixture("north.tng"));
    responder.Reset();
    responder.AnswerFile(std::nullopt);
    Press(QKeySequence("Ctrl+O"));
    EXPECT_EQ(responder.log, (std::vector<std::string>{"open"}));

    Press(QKeySequence("Ctrl+N"));
    EXPECT_TRUE(form2->Visible());
    form2->Close();
    form1->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form1->Widget()));

    Press(QKeySequence("Ctrl+F"));
    EXPECT_TRUE(form1->FindDialog1->Visible());
    EXPECT_EQ(form1->Search.SearchActive, 1);
    EXPECT_EQ(responder.unscripted, 0);
}

// Without a document the keys of the disabled commands do nothing.
TEST_F(Keys, TheKeysOfDisabledCommandsDoNothing) {
    for (const char* keys : {"Ctrl+S", "Ctrl+Shift+S", "Ctrl+F", "F3", "Ctrl+N"}) {
        Press(QKeySequence(keys));
        EXPECT_TRUE(responder.log.empty()) << keys;
        EXPECT_FALSE(form2->Visible()) << keys;
        EXPECT_FALSE(form1->FindDialog1->Visible()) << keys;
    }
}

TEST_F(Keys, F3FindsTheNextHitOfTheLastSearch) {
    Open(Fixture("north.tng"));
    ClickCaption(0);
    form1->ListBox1->SetFocus();
    Press(QKeySequence("F3"));
    ASSERT_TRUE(form1->FindDialog1->Visible()) << "no search yet: the find dialog opens";

    // In the dialog: "beta" is in entries 1 and 2.
    form1->FindDialog1->SetFindText("beta");
    Press(QKeySequence("F3"));
    EXPECT_EQ(form1->ListBox1->ItemIndex(), 1) << "F3 in the find dialog is Find Next";
    form1->FindDialog1->CloseDialog();
    form1->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form1->Widget()));

    // The dialog closed, the search starts again from the top, and each F3 goes on from there.
    const EntryList before = Entries;
    for (int expected : {1, 2, 1}) {
        Press(QKeySequence("F3"));
        EXPECT_EQ(form1->ListBox1->ItemIndex(), expected);
        EXPECT_EQ(form1->Memo1->Text(), Entries[static_cast<std::size_t>(expected)]);
        EXPECT_EQ(form1->Search.SearchActive, 0);
        EXPECT_FALSE(form1->Memo1->ReadOnly());
        EXPECT_TRUE(form1->Memo1->Focused());
    }
    EXPECT_EQ(Entries, before) << "showing a hit stores nothing into another entry";
    EXPECT_EQ(form1->Edit.Modified, 0);

    // Typing replaces the found text in the entry shown.
    QTest::keyClicks(QApplication::focusWidget(), "Z");
    EXPECT_EQ(Entries[1], "NewThing AICreature;\r\nAlpha 4;\r\nZ;");
    EXPECT_FALSE(form1->FindDialog1->Visible());
}

TEST_F(Keys, DeleteInTheListDeletesTheSelectedThing) {
    Open(Fixture("north.tng"));
    responder.Reset();
    form1->ListBox1->SetFocus();
    Press(QKeySequence("Del"));
    EXPECT_TRUE(responder.log.empty()) << "nothing selected: nothing happens";
    EXPECT_EQ(Captions(), NorthCaptions);

    ClickCaption(0);
    Press(QKeySequence("Del"));
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, "You can't delete XXXSectionStart/End item from the list");

    ClickCaption(2);
    Press(QKeySequence("Del"));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"XXXSectionStart", "NewThing AICreature",
                                                    "XXXSectionEnd"}));
    EXPECT_EQ(form1->ListBox1->Hint(), "3 elements in the list");
    EXPECT_EQ(form1->Edit.Modified, 1);

    // In the content pane Del deletes a character, not an entry.
    ClickCaption(1);
    form1->Memo1->SetFocus();
    Press(QKeySequence("Del"));
    EXPECT_EQ(Captions().size(), 3u);
    EXPECT_EQ(form1->Deleteitem1->Action()->shortcut(), QKeySequence("Del"));
}

TEST_F(Keys, EnterGoesAndEscapeClosesInAddNewThing) {
    Open(Fixture("north.tng"));
    for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        Press(form1->Button4);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form2->Widget()));
        form2->ComboBox1->SetFocus();
        QTest::keyClick(QApplication::focusWidget(), enter);
        EXPECT_FALSE(form2->Visible());
    }
    EXPECT_EQ(Captions().size(), 6u) << "each Enter pressed Go once";

    Press(form1->Button4);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form2->Widget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(form2->Visible());
    EXPECT_EQ(Captions().size(), 6u);
}

TEST_F(Keys, TheButtonsTellTheirKeys) {
    const struct {
        TButton* button;
        std::vector<const char*> keys;
    } cases[] = {{form1->Button1, {"Ctrl+O"}},
                 {form1->Button2, {"Ctrl+Shift+S", "Ctrl+S"}},
                 {form1->Button3, {"Ctrl+F", "F3"}},
                 {form1->Button4, {"Ctrl+N"}},
                 {form2->Button1, {"Enter", "Esc"}}};
    for (const auto& c : cases) {
        for (const char* key : c.keys)
            EXPECT_NE(c.button->Hint().find(key), std::string::npos) << c.button->Caption();
    }
    EXPECT_EQ(form1->Button2->Caption(), "Save file");
}

TEST_F(Keys, BothWindowsShowTheProgramsIcon) {
    for (TForm* form : {static_cast<TForm*>(form1.get()), static_cast<TForm*>(form2.get())}) {
        const QIcon icon = form->Widget()->windowIcon();
        ASSERT_FALSE(icon.isNull()) << form->Caption();
        const QImage drawn = icon.pixmap(64).toImage();
        EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), 0) << "outside the page";
        EXPECT_EQ(drawn.pixelColor(20, 40).alpha(), 255) << "on the page";
    }
}

}  // namespace
