#include <sys/stat.h>

#include <QFile>
#include <QScrollBar>

#include "document/Unit3.h"
#include "platform/TApplication.h"
#include "tests/ui/MainWindowFixture.h"

using namespace Quillmere;

namespace {

TEST_F(MainWindow, OpenFillsTheListAndEnablesTheCommands) {
    Open(Fixture("north.tng"));
    EXPECT_EQ(Captions(), NorthCaptions);
    EXPECT_EQ(Entries, NorthEntries());
    EXPECT_EQ(form1->ListBox1->Hint(), "4 elements in the list");
    // Nothing is selected after an open, which is why the memo is empty although it already
    // accepts typing.
    EXPECT_EQ(form1->ListBox1->ItemIndex(), -1);
    EXPECT_TRUE(form1->Button2->Enabled());
    EXPECT_TRUE(form1->Button3->Enabled());
    EXPECT_TRUE(form1->Button4->Enabled());
    EXPECT_TRUE(form1->Deleteitem1->Enabled());
    EXPECT_FALSE(form1->Memo1->ReadOnly());
    EXPECT_EQ(form1->Memo1->Text(), "");
    EXPECT_EQ(form1->Edit.Modified, 0);
    EXPECT_EQ(form1->Caption(), "Quillmere by Ozzerin (north.tng)");

    ASSERT_EQ(responder.files.size(), 1u);
    EXPECT_EQ(responder.files[0].kind, FileDialogKind::Open);
    EXPECT_EQ(responder.files[0].filter, "Fable TNG file (*.tng)|*.tng");
    Open(Fixture("wide.tng"));
    // The second dialog starts from the file opened before it.
    EXPECT_EQ(responder.files[1].initialPath, Fixture("north.tng"));
    EXPECT_EQ(responder.unscripted, 0);
}

TEST_F(MainWindow, AFileWithoutMarkersLeavesNoDocument) {
    Open(Fixture("north.tng"));
    // Setting the flag by hand is enough to bring up the save question, which the queued No
    // answers.
    form1->Edit.Modified = 1;
    responder.AnswerMessage(mbNo);
    Open(Fixture("no-markers.tng"));
    EXPECT_TRUE(Captions().empty());
    EXPECT_FALSE(form1->Button2->Enabled());
    EXPECT_FALSE(form1->Button3->Enabled());
    EXPECT_FALSE(form1->Button4->Enabled());
    EXPECT_FALSE(form1->Deleteitem1->Enabled());
    EXPECT_TRUE(form1->Memo1->ReadOnly());
    EXPECT_EQ(form1->Edit.Modified, 1) << "Modified keeps its value";
    EXPECT_EQ(form1->ListBox1->Hint(), "0 elements in the list");
    // The caption takes the new name here, because the file was read; after a failed open it keeps
    // the old one.
    EXPECT_EQ(form1->Caption(), "Quillmere by Ozzerin (no-markers.tng)");
}

// The file is read before anything of the open document goes: a read that fails leaves the
// window as it was, unsaved work included, and Save still writes that work.
TEST_F(MainWindow, AFailedOpenChangesNothing) {
    Open(Fixture("north.tng"));
    ClickCaption(1);
    Type("!");
    EntryList edited = Entries;
    responder.AnswerMessage(mbNo);
    Open(TempPath("missing.tng"));
    ASSERT_EQ(responder.messages.size(), 2u);
    EXPECT_EQ(responder.messages[1].text, "Fichier introuvable.");
    EXPECT_EQ(responder.messages[1].caption, "Quillmere by Ozzerin");
    EXPECT_EQ(responder.messages[1].icon, MessageIcon::Stop);
    ASSERT_EQ(Captions(), NorthCaptions);
    ASSERT_EQ(Entries, edited);
    EXPECT_EQ(form1->ListBox1->ItemIndex(), 1);
    EXPECT_EQ(form1->Memo1->Text(), NorthEntries()[1] + "!");
    EXPECT_EQ(form1->Edit.Modified, 1);
    EXPECT_EQ(form1->ListBox1->Hint(), "4 elements in the list");
    EXPECT_EQ(form1->Caption(), "Quillmere by Ozzerin (north.tng)");

    Type("?");
    EXPECT_EQ(Entries[1], NorthEntries()[1] + "!?") << "the pane still edits its entry";
    responder.AnswerFile(TempPath("saved.tng"));
    Press(form1->Button2);
    EXPECT_EQ(ReadFile(TempPath("saved.tng")), ThingFileBytes(Entries, form1->Captions()));
    EXPECT_NE(ReadFile(TempPath("saved.tng")).find("Beta;!?"), std::string::npos);
}

TEST_F(MainWindow, OpeningWhatIsNotARegularFileFailsAtOnce) {
    const std::string pipe = TempPath("pipe.tng");
    // Mode 0600 lets the owner read and write, so the refusal comes from the kind of file and not
    // from its permissions.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Open(pipe);  // no writer ever comes: waiting for one would hang the window
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, "Acc\xE8s au fichier refus\xE9.");
    EXPECT_TRUE(Captions().empty());
}

TEST_F(MainWindow, OpenClosesTheAddNewThingWindowFirst) {
    Open(Fixture("north.tng"));
    // The press returns with the second window still showing, so the main window can open another
    // file meanwhile.
    Press(form1->Button4);
    ASSERT_TRUE(form2->Visible());
    Open(Fixture("wide.tng"));
    EXPECT_FALSE(form2->Visible());
    EXPECT_EQ(Captions().size(), 4u);
}

TEST_F(MainWindow, TheListScrollsSidewaysByTheWidestCaptionPlusAnX) {
    Open(Fixture("north.tng"));
    QScrollBar* bar = form1->ListBox1->View()->horizontalScrollBar();
    // Pending layout has to run before the scroll bar's range can be read.
    QApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 0) << "narrow captions need no scrolling";

    Open(Fixture("wide.tng"));
    const QFontMetrics metrics(form1->ListBox1->View()->font());
    int widest = 0;
    for (const std::string& caption : Captions()) {
        // Each caption is measured together with its "x" as one string, and the largest pixel
        // width counts, not the largest number of characters.
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(caption + "x")));
    }
    EXPECT_EQ(form1->ListBox1->HorizontalExtent(), widest);
    QApplication::processEvents();
    // The range is the part that does not fit: an extent of 300 in a viewport of 180 would give
    // 120.
    EXPECT_EQ(bar->maximum(), widest - form1->ListBox1->View()->viewport()->width());
    EXPECT_GT(bar->maximum(), 0);
}

TEST_F(MainWindow, SaveWritesTheNormalizedFile) {
    Open(Fixture("north.tng"));
    // Indexes start at 0 and count section markers, so 2 is "NewThing Object", after the section
    // start and the creature.
    ClickCaption(2);
    Type("X");
    ASSERT_EQ(form1->Edit.Modified, 1);
    // The name has no extension; the file is written as south.tng.
    responder.AnswerFile(TempPath("south"));
    Press(form1->Button2);
    // Every entry is followed by an empty line, and the typed X lands at the end of its entry's
    // last line, after "Beta;".
    EXPECT_EQ(ReadFile(TempPath("south.tng")),
              "Version 2;\r\n\r\nXXXSectionStart North;\r\n\r\nNewThing AICreature;\r\nAlpha "
              "4;\r\nBeta;\r\n\r\nNewThing Object;\r\nBeta;X\r\n\r\nXXXSectionEnd;\r\n\r\n");
    EXPECT_EQ(form1->Caption(), "Quillmere by Ozzerin (south.tng)");
    EXPECT_EQ(form1->Edit.Modified, 0);
    ASSERT_EQ(responder.files.size(), 2u);
    EXPECT_EQ(responder.files[1].kind, FileDialogKind::Save);
    EXPECT_EQ(responder.files[1].defaultExt, "tng");

    // No value stands for a cancelled dialog, which must leave the caption as it was.
    responder.AnswerFile(std::nullopt);
    Press(form1->Button2);
    EXPECT_EQ(responder.files[2].initialPath, TempPath("south.tng"));
    EXPECT_EQ(form1->Caption(), "Quillmere by Ozzerin (south.tng)");
}

TEST_F(MainWindow, AFailedSaveKeepsModified) {
    Open(Fixture("north.tng"));
    ClickCaption(1);
    Type("X");
    // The folder does not exist, so the file cannot be created; the flag must stay 1 or the edit
    // would count as saved.
    responder.AnswerFile(TempPath("no-such-folder/out.tng"));
    Press(form1->Button2);
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].caption, "Quillmere by Ozzerin");
    EXPECT_EQ(form1->Edit.Modified, 1);
    EXPECT_EQ(form1->Caption(), "Quillmere by Ozzerin (north.tng)");
}

TEST_F(MainWindow, AFileNameOutsideAsciiOpensAndShows) {
    const std::string path = TempPath("caf\xC3\xA9.tng");
    WriteFile(path, ReadFile(Fixture("north.tng")));
    Open(path);
    EXPECT_EQ(Captions(), NorthCaptions);
    EXPECT_EQ(form1->Widget()->windowTitle(), QString::fromUtf8("Quillmere by Ozzerin (café.tng)"));
}

// The title shows the name as tngtool does, characters the code page lacks included, with
// control characters and bytes that are not UTF-8 escaped so that it stays one line.
TEST_F(MainWindow, TheTitleShowsAnyFileNameOnOneLine) {
    const std::string name = "caf\xE9 \xC5\x91\n\x1B[2J.tng";
    const std::string path = TempPath(name);
    WriteFile(path, ReadFile(Fixture("north.tng")));
    Open(path);
    EXPECT_EQ(form1->Widget()->windowTitle(),
              QString::fromUtf8("Quillmere by Ozzerin (caf\\xe9 \xC5\x91\\n\\x1b[2J.tng)"));
    EXPECT_FALSE(form1->Widget()->windowTitle().contains('?'));
}

}  // namespace
