#include <QTest>
#include <QTimer>

#include "tests/ui/MainWindowFixture.h"
#include "platform/TApplication.h"
#include "document/Unit3.h"

using namespace Quillmere;

namespace {

// The Add NewThing window over a document of two sections: North (entries 0-3), South (4-6).
class AddNewThing : public MainWindow {
  protected:
    void SetUp() override {
        // The base comes first: it empties Entries and creates the forms, and Open below clicks a
        // button of form1.
        MainWindow::SetUp();
        // The tests' caption numbers rest on this order: AICreature is entry 1, Object 2 and
        // Marker 5, with the section ends at 3 and 6.
        WriteFile(TempPath("two.tng"),
                  "XXXSectionStart North;\r\nNewThing AICreature;\r\nNewThing Object;\r\n"
                  "XXXSectionEnd;\r\nXXXSectionStart South;\r\nNewThing Marker;\r\n"
                  "XXXSectionEnd;\r\n");
        Open(TempPath("two.tng"));
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int i = 0; i < form2->ComboBox1->Count(); ++i)
            rows.push_back(form2->ComboBox1->Get(i));
        return rows;
    }
    void ChooseSection(int row) { form2->ComboBox1->Box()->setCurrentIndex(row); }
    // findText gives -1 for a type that is not listed, and setting that index clears the
    // selection, so a misspelt type does not quietly leave the old one chosen.
    void ChooseType(const QString& type) {
        QComboBox* box = form2->ComboBox2->Box();
        box->setCurrentIndex(box->findText(type));
    }
    void PressGo() { QTest::mouseClick(form2->Button1->Widget(), Qt::LeftButton); }
};

TEST_F(AddNewThing, ShowsTheSectionsFirstSelectedAndTheSortedTypes) {
    Press(form1->Button4);
    ASSERT_TRUE(form2->Visible());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"North", "South"}));
    EXPECT_EQ(form2->ComboBox1->ItemIndex(), 0);
    EXPECT_EQ(form2->ComboBox2->ItemIndex(), 0);
    EXPECT_EQ(form2->ComboBox2->Text(), "AICreature");
    EXPECT_EQ(form2->ComboBox2->Count(), 13);
    EXPECT_EQ(form2->ComboBox2->Get(12), "Village");
    EXPECT_EQ(form2->Caption(), "Add NewThing");
}

TEST_F(AddNewThing, GoInsertsAfterTheSectionStartSelectsShowsAndCloses) {
    Press(form1->Button4);
    // Row 1 is South, whose start is entry 4. The new thing therefore becomes entry 5 and Marker
    // moves to 6.
    ChooseSection(1);
    ChooseType("Village");
    PressGo();
    EXPECT_EQ(Captions(),
              (std::vector<std::string>{"XXXSectionStart", "NewThing AICreature", "NewThing Object",
                                        "XXXSectionEnd", "XXXSectionStart", "NewThing Village",
                                        "NewThing Marker", "XXXSectionEnd"}));
    EXPECT_EQ(Entries[5], "NewThing Village;");
    EXPECT_EQ(form1->ListBox1->ItemIndex(), 5);
    EXPECT_EQ(form1->Memo1->Text(), "NewThing Village;");
    EXPECT_EQ(form1->Edit.Modified, 1);
    EXPECT_FALSE(form2->Visible());
    EXPECT_EQ(form1->ListBox1->Hint(), "8 elements in the list");
    // The rows are emptied once Go has closed the window, so the next showing starts from none.
    EXPECT_EQ(form2->ComboBox1->Count(), 0);
}

TEST_F(AddNewThing, TheSectionChooserHasTheFocusOnEveryShowing) {
    // The second round is the one that matters: the focus was moved to Button1 before closing, so
    // a window that merely kept its last focus would fail.
    for (int showing = 0; showing < 2; ++showing) {
        Press(form1->Button4);
        // The widget that holds the focus whenever the window is active.
        EXPECT_EQ(form2->Widget()->focusWidget(), form2->ComboBox1->Widget()) << showing;
        form2->Button1->SetFocus();
        form2->Widget()->close();
    }
}

TEST_F(AddNewThing, ClosingWithoutGoInsertsNothingButRefreshesTheHint) {
    Press(form1->Button4);
    // The count does not change here, so only a false hint can show that closing writes the text
    // anew.
    form1->ListBox1->SetHint("stale");
    form2->Widget()->close();
    EXPECT_FALSE(form2->Visible());
    EXPECT_EQ(Captions().size(), 7u);
    EXPECT_EQ(form1->ListBox1->Hint(), "7 elements in the list");
    EXPECT_EQ(form1->Edit.Modified, 0);
}

TEST_F(AddNewThing, ShowingAgainListsTheSectionsAfreshAndKeepsTheType) {
    Press(form1->Button4);
    ChooseType("Sound Emitter");
    PressGo();  // into North
    // Row 0 was chosen, so the Sound Emitter went in right after North's start, at entry 1.
    ClickCaption(1);
    form1->Memo1->Editor()->MoveToEnd();
    QTest::keyClick(form1->Memo1->Editor(), Qt::Key_Return);
    Type("XXXSectionStart Hidden;");  // a thing edited into a section start counts too
    Press(form1->Button4);
    // A row is the entry without the word XXXSectionStart, its first space and its first
    // semicolon. The edited entry loses the space after NewThing and the semicolon after Emitter,
    // so the rest of its second line, " Hidden;", stays in the row.
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"North", "NewThingSound Emitter\r\n Hidden;", "South"}));
    EXPECT_EQ(form2->ComboBox2->Text(), "Sound Emitter");
}

TEST_F(AddNewThing, ShowingAShownWindowOnlyBringsItToTheFront) {
    Press(form1->Button4);
    // South's start is overwritten in Entries alone. If the second press listed the sections
    // again, South would be missing from the rows.
    Entries[4] = "edited away";
    Press(form1->Button4);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"North", "South"}));
}

TEST_F(AddNewThing, TheProgramsEndDoesNotCloseTheWindowAsTheUserWould) {
    Press(form1->Button4);
    ASSERT_TRUE(form2->Visible());
    form1->ListBox1->SetHint("left as it was");
    // The close is queued so that it happens inside the loop that Run starts, as at a real end of
    // the program.
    QTimer::singleShot(0, form1->Widget(), [this] { CloseWindow(); });
    // Only a safety net: the main window's close ends the loop long before.
    QTimer::singleShot(30000, form1->Widget(), [] { QApplication::exit(1); });
    Application->Run();
    EXPECT_FALSE(form1->Visible());
    EXPECT_FALSE(form2->Visible());
    EXPECT_EQ(form1->ListBox1->Hint(), "left as it was") << "FormClose does not run at the end";
    EXPECT_EQ(Rows(), (std::vector<std::string>{"North", "South"}));
}

TEST_F(AddNewThing, AReadOnlyPaneStaysReadOnlyAfterGo) {
    ClickCaption(3);
    ASSERT_TRUE(form1->Memo1->ReadOnly());
    Press(form1->Button4);
    PressGo();
    EXPECT_TRUE(form1->Memo1->ReadOnly());
    EXPECT_EQ(form1->Memo1->Text(), "NewThing AICreature;");
    const LineText& added = Entries[static_cast<std::size_t>(form1->ListBox1->ItemIndex())];
    EXPECT_TRUE(form1->Memo1->Shows(added)) << "the pane shows the new entry itself";
    EXPECT_EQ(form1->Edit.EntrySnapshot, added.Revision());
}

TEST_F(AddNewThing, GoWithoutAnySectionChangesNothingAndStaysOpen) {
    WriteFile(TempPath("things.tng"), "NewThing Object;\r\nNewThing Marker;\r\n");
    Open(TempPath("things.tng"));
    Press(form1->Button4);
    // A document without section markers gives no rows, so the press has no place to insert at and
    // must not fall back on one.
    EXPECT_TRUE(Rows().empty());
    PressGo();
    EXPECT_TRUE(form2->Visible());
    EXPECT_EQ(Captions().size(), 2u);
    EXPECT_EQ(form1->Edit.Modified, 0);
}

TEST_F(AddNewThing, GoIntoASectionThatStillStandsWhereItWasListed) {
    // Deleting entry 1 moves South but leaves North's start at 0, so the insertion lands at 1.
    // Deleting entry 5, the Marker, leaves South's start at 4, so it lands at 5. Seven entries
    // less one plus one makes seven.
    const struct {
        const char* name;
        int row;
        int deletedCaption;  // in the main window while the window is open
        int inserted;
    } cases[] = {{"a thing deleted before the other section", 0, 1, 1},
                 {"a thing deleted after the chosen section", 1, 5, 5}};
    for (const auto& c : cases) {
        Open(TempPath("two.tng"));
        Press(form1->Button4);
        ChooseSection(c.row);
        ClickCaption(c.deletedCaption);
        ChooseDeleteItem();
        PressGo();
        EXPECT_FALSE(form2->Visible()) << c.name;
        ASSERT_EQ(Captions().size(), 7u) << c.name;
        EXPECT_EQ(Entries[static_cast<std::size_t>(c.inserted)], "NewThing AICreature;") << c.name;
        EXPECT_EQ(Captions()[static_cast<std::size_t>(c.inserted) - 1], "XXXSectionStart")
            << c.name;
        // Without this the next round's Open would bring up the save question first.
        form1->Edit.Modified = 0;
    }
}

TEST_F(AddNewThing, GoWithStaleRowsInsertsNothingAndSelectsTheChosenSectionAgain) {
    Press(form1->Button4);
    ChooseSection(1);
    ClickCaption(1);
    ChooseDeleteItem();  // South's start moves from entry 4 to 3
    ASSERT_EQ(Captions().size(), 6u);
    // The chosen row still means entry 4, which now holds the Marker and not a section start. The
    // press therefore only lists the rows again and waits.
    PressGo();
    EXPECT_TRUE(form2->Visible());
    EXPECT_EQ(Captions().size(), 6u);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"North", "South"}));
    EXPECT_EQ(form2->ComboBox1->ItemIndex(), 1) << "South, as the user chose";

    // The second press works from the fresh rows, where South starts at 3, and inserts at 4.
    PressGo();
    EXPECT_FALSE(form2->Visible());
    EXPECT_EQ(Captions()[4], "NewThing AICreature");
    EXPECT_EQ(Captions()[3], "XXXSectionStart");
}

TEST_F(AddNewThing, GoWithTheChosenSectionGoneSelectsNothing) {
    Press(form1->Button4);
    Entries[0] = "NewThing Object;";  // North's start edited away: the rows shrink
    PressGo();
    EXPECT_TRUE(form2->Visible());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"South"}));
    EXPECT_EQ(form2->ComboBox1->ItemIndex(), -1) << "South was never chosen";

    // With no row selected the press must do nothing, even though a single section is left that it
    // could have taken.
    PressGo();
    EXPECT_TRUE(form2->Visible());
    EXPECT_EQ(Captions().size(), 7u);
    EXPECT_EQ(form1->Edit.Modified, 0);
}

}  // namespace
