#include <QTest>
#include <random>

#include "document/ThingFile.h"
#include "document/Unit3.h"
#include "platform/AnsiText.h"
#include "rtl/RecoveryStore.h"
#include "tests/platform/GuiTestHelpers.h"
#include "tests/ui/MainWindowFixture.h"

using namespace Quillmere;

namespace {

TEST_F(MainWindow, AClickShowsTheEntryReadOnlyForSectionMarkers) {
    Open(Fixture("north.tng"));
    const struct {
        int caption;
        bool readOnly;
    } cases[] = {{1, false}, {0, true}, {2, false}, {3, true}, {3, true}};
    for (const auto& c : cases) {
        ClickCaption(c.caption);
        EXPECT_EQ(form1->ListBox1->ItemIndex(), c.caption);
        EXPECT_EQ(form1->Memo1->Text(), NorthEntries()[c.caption]);
        EXPECT_EQ(form1->Memo1->ReadOnly(), c.readOnly);
        EXPECT_TRUE(form1->Memo1->Shows(Entries[static_cast<std::size_t>(c.caption)]))
            << "the entry itself, not a copy";
        EXPECT_EQ(form1->Edit.EntrySnapshot,
                  Entries[static_cast<std::size_t>(c.caption)].Revision());
    }
    PressKeyInList(Qt::Key_Up);
    EXPECT_EQ(form1->Memo1->Text(), NorthEntries()[2]) << "keys select as clicks do";
    EXPECT_EQ(Entries, NorthEntries());
    EXPECT_EQ(form1->Edit.Modified, 0);
}

TEST_F(MainWindow, TypingStoresThePaneIntoTheSelectedEntry) {
    Open(Fixture("north.tng"));
    ClickCaption(1);
    Type("!");
    std::vector<std::string> expected = NorthEntries();
    expected[1] += "!";
    EXPECT_EQ(Entries, expected);
    EXPECT_EQ(form1->Edit.Modified, 1);

    // The undo changes the pane's text, and that change is stored in the entry just as typing is.
    QTest::keyClick(form1->Memo1->Editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Entries, NorthEntries());
    EXPECT_EQ(form1->Edit.Modified, 1) << "undoing does not clear Modified";

    form1->Memo1->Editor()->MoveToEnd();
    QTest::keyClick(form1->Memo1->Editor(), Qt::Key_Return);
    // A line break typed in the pane is kept in the entry as the two bytes CR LF, even at the very
    // end.
    EXPECT_EQ(Entries[1], NorthEntries()[1] + "\r\n");
}

TEST_F(MainWindow, ACharacterTheCodePageCannotHoldShowsAsItIsKept) {
    Open(Fixture("north.tng"));
    ClickCaption(1);
    TextPane* pane = form1->Memo1->Editor();
    pane->SetSelection(3, 3);
    // U+65E5 and a character beyond U+FFFF, typed in the middle of the first line.
    TypeText(pane, QString::fromUtf8("\xE6\x97\xA5\xF0\x9F\x99\x82"));
    // Each character gives one '?', also the one beyond U+FFFF that Qt holds as two code units.
    const std::string kept = NorthEntries()[1].substr(0, 3) + "??" + NorthEntries()[1].substr(3);
    EXPECT_EQ(Entries[1], kept);
    EXPECT_EQ(pane->ShownLine(0), AnsiToPaneText(kept).section(u'\n', 0, 0))
        << "the pane shows the '?'";
    // Three characters before the typing plus two '?' put the cursor at 5.
    EXPECT_EQ(pane->CursorPosition(), 5u) << "the cursor stays after the typing";
    Type("z");
    EXPECT_EQ(Entries[1], kept + "z");
    // The first undo takes back the "z", the second both '?' at once.
    QTest::keyClick(pane, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(pane, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pane->Bytes(), Entries[1]);
    EXPECT_EQ(Entries[1], NorthEntries()[1]) << "each typing is one undo step";
}

TEST_F(MainWindow, UndoingAnEditAfterSavingItIsAChangeToSave) {
    Open(Fixture("north.tng"));
    ClickCaption(1);
    Type("!");
    responder.AnswerFile(TempPath("saved.tng"));
    Press(form1->Button2);
    ASSERT_EQ(form1->Edit.Modified, 0);
    EXPECT_EQ(form1->Edit.EntrySnapshot, Entries[1].Revision()) << "the snapshot is what is saved";

    QTest::keyClick(form1->Memo1->Editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Entries, NorthEntries());
    EXPECT_EQ(form1->Edit.Modified, 1) << "the file on disk still holds the '!'";
}

TEST_F(MainWindow, ShowingAnEntryNeverChangesIt) {
    using namespace std::string_literals;
    // The s suffix makes this a std::string of its full length. As a plain C string it would end
    // at the NUL byte and the bytes after it would go untested.
    const std::string odd =
        "NewThing Odd;\r\nName \xA0\x81\x8D\x8F\x90\x9D\x80;\r\n"
        "Nul \0 byte \x01\x1F\x7F\xFF;"s;
    WriteFile(TempPath("odd.tng"), "XXXSectionStart A;\r\n" + odd + "\r\nXXXSectionEnd;\r\n");
    Open(TempPath("odd.tng"));
    ASSERT_EQ(Entries.size(), 3u);
    ASSERT_EQ(Entries[1], odd);
    // Selecting the marker first makes the next click a real change of entry, so the odd bytes go
    // through the pane when it is filled.
    ClickCaption(0);
    ClickCaption(1);
    EXPECT_EQ(Entries[1], odd);
    EXPECT_EQ(form1->Memo1->Text(), odd);
    EXPECT_EQ(form1->Edit.Modified, 0);
}

TEST_F(MainWindow, WithNoCaptionSelectedThePaneWritesNowhere) {
    Open(Fixture("north.tng"));
    // The pane takes the keys, but the list index is -1, so there is no entry to store them in.
    Type("typed right after opening");
    EXPECT_EQ(Entries, NorthEntries());
    EXPECT_EQ(form1->Edit.Modified, 0);
}

TEST_F(MainWindow, DeleteItemRemovesAThingAndLeavesItsTextOnView) {
    Open(Fixture("north.tng"));
    ClickCaption(1);
    // Entry, caption and hint must lose the thing together, since captions and entries are matched
    // by index alone.
    ChooseDeleteItem();
    EXPECT_EQ(Captions(),
              (std::vector<std::string>{"XXXSectionStart", "NewThing Object", "XXXSectionEnd"}));
    std::vector<std::string> expected = NorthEntries();
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(Entries, expected);
    EXPECT_EQ(form1->ListBox1->Hint(), "3 elements in the list");
    EXPECT_EQ(form1->ListBox1->ItemIndex(), -1);
    EXPECT_EQ(form1->Memo1->Text(), NorthEntries()[1]);
    EXPECT_FALSE(form1->Memo1->ReadOnly());
    EXPECT_EQ(form1->Edit.Modified, 1) << "a delete is unsaved work like any edit";
    EXPECT_TRUE(responder.messages.empty());

    // Object has moved up to index 1, where the deleted thing was. Typing must not reach it, which
    // holds because the selection is -1 and not 1.
    Type("lost");
    EXPECT_EQ(Entries, expected) << "the deleted entry's text stays on view only";

    ChooseDeleteItem();
    ASSERT_EQ(responder.messages.size(), 1u) << "nothing is selected after a delete";
    EXPECT_EQ(responder.messages[0].text, "Indice de liste hors limites (-1)");
    EXPECT_EQ(responder.messages[0].caption, "Quillmere by Ozzerin");
    EXPECT_EQ(Entries, expected);
}

// A delete alone is asked about before the document goes, and its copy is kept meanwhile.
TEST_F(MainWindow, ADeleteAloneIsKeptUntilSavedOrDropped) {
    form1->Show();
    const std::string file = Fixture("north.tng");
    Open(file);
    ClickCaption(1);
    ChooseDeleteItem();
    ASSERT_TRUE(QTest::qWaitFor([] { return ListRecoveryCopies().size() == 1; }, 2000));
    EXPECT_EQ(RestoredBytes(ListRecoveryCopies().front()),
              ThingFileBytes(Entries, form1->Captions()));

    responder.Reset();
    responder.AnswerMessage(mbCancel);
    CloseWindow();
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text,
              "The content of the file has been modified.\r\nDo you want to save the change?");
    EXPECT_TRUE(form1->Visible()) << "Cancel keeps the window and the delete";

    responder.AnswerFile(file);
    Press(form1->Button2);
    EXPECT_EQ(ReadFile(file).find("NewThing AICreature"), std::string::npos);
    EXPECT_TRUE(ListRecoveryCopies().empty());
}

TEST_F(MainWindow, SectionMarkersAreNeverDeleted) {
    Open(Fixture("north.tng"));
    for (int marker : {0, 3}) {
        // Emptied in each round, so that the count of one below is this round's message.
        responder.messages.clear();
        ClickCaption(marker);
        ChooseDeleteItem();
        ASSERT_EQ(responder.messages.size(), 1u);
        EXPECT_EQ(responder.messages[0].text,
                  "You can't delete XXXSectionStart/End item from the list");
        EXPECT_EQ(responder.messages[0].caption, "Erreur");
        EXPECT_EQ(responder.messages[0].icon, MessageIcon::Stop);
        EXPECT_EQ(responder.messages[0].buttons, TMsgDlgButtons{mbOK});
        EXPECT_EQ(Captions(), NorthCaptions);
        EXPECT_EQ(Entries, NorthEntries());
    }
}

TEST_F(MainWindow, TheContextMenuOffersDeleteOnlyWithCaptions) {
    Open(Fixture("north.tng"));
    // The item is disabled by hand to show that opening the menu over a list with captions enables
    // it again.
    form1->Deleteitem1->SetEnabled(false);
    ChooseDeleteItem();  // trigger() on a disabled item does nothing; the popup enabled it first
    EXPECT_EQ(responder.messages.size(), 1u) << "the list-index error: nothing was selected";

    Open(Fixture("no-markers.tng"));
    // Here it is the other way round: the menu opens over an empty list and must turn the item
    // off, so the trigger does nothing and the message count stays at one.
    form1->Deleteitem1->SetEnabled(true);
    ChooseDeleteItem();
    EXPECT_FALSE(form1->Deleteitem1->Enabled());
    EXPECT_EQ(responder.messages.size(), 1u);
}

TEST_F(MainWindow, BackspaceInAnEmptyListReportsTheListIndexError) {
    Open(Fixture("no-markers.tng"));
    // Backspace in the list goes the way of Delete item, and with no row selected it ends in the
    // same message.
    PressKeyInList(Qt::Key_Backspace);
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, "Indice de liste hors limites (-1)");
    EXPECT_EQ(form1->Memo1->Text(), "");
}

// Clicks, keys at random places, undo and redo, deleting entries, in a random order: after each,
// the selected entry holds what the pane shows.
TEST_F(MainWindow, TheSelectedEntryHoldsWhatThePaneShowsThroughRandomEdits) {
    Open(Fixture("north.tng"));
    TextPane* pane = form1->Memo1->Editor();
    // The seed is fixed and the standard defines this generator's numbers, so a failing step can
    // be reached again by running the test once more.
    std::mt19937 random(24);
    for (int step = 0; step < 400; ++step) {
        const int captions = form1->ListBox1->Items->Count();
        const std::size_t size = pane->Text().Size();
        // Taking the remainder by size + 1 lets the place also be the end of the text, and keeps
        // the division valid when the pane is empty.
        const std::size_t at = random() % (size + 1);
        switch (random() % 8) {
            case 0:
                // The guard keeps an empty list from causing a division by zero.
                if (captions > 0) ClickCaption(static_cast<int>(random() % captions));
                break;
            case 1:
                // Selects up to two positions, cut off at the end of the text, so the key
                // sometimes replaces text and sometimes only inserts.
                pane->SetSelection(at, std::min(size, at + random() % 3));
                QTest::keyClick(pane, static_cast<char>('a' + random() % 3));
                break;
            case 2:
                QTest::keyClick(pane, Qt::Key_Backspace);
                break;
            case 3:
                pane->SetSelection(at, at);
                QTest::keyClick(pane, Qt::Key_Return);
                break;
            case 4:
                QTest::keyClick(pane, Qt::Key_Z, Qt::ControlModifier);
                break;
            case 5:
                QTest::keyClick(pane, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                break;
            case 6:
                QTest::keyClick(pane, 'x');
                break;
            default: {
                const int k = form1->ListBox1->ItemIndex();
                // A quarter of these steps may delete. More than three captions are required, so
                // of north.tng's four at most one goes. The other conditions avoid the messages
                // for no selection and for a section marker.
                if (random() % 4 == 0 && k >= 0 && captions > 3 &&
                    !IsSectionMarker(form1->Captions(), k)) {
                    ChooseDeleteItem();
                }
                break;
            }
        }
        const int k = form1->ListBox1->ItemIndex();
        // After a delete nothing is selected and the pane shows text that belongs to no entry, so
        // there is nothing to compare until the next click.
        if (k >= 0) {
            ASSERT_EQ(Entries[static_cast<std::size_t>(k)], form1->Memo1->Text())
                << "step " << step;
        }
    }
}

}  // namespace
