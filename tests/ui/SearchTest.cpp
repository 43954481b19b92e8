#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "document/Unit3.h"
#include "platform/TApplication.h"
#include "tests/ui/MainWindowFixture.h"

using namespace Quillmere;

namespace {

class Search : public MainWindow {
  protected:
    // Leaves the dialog open, so repeated calls step from hit to hit. The tests press Button3
    // before they call it.
    void FindNextFor(const std::string& text) {
        form1->FindDialog1->SetFindText(text);
        QTest::mouseClick(form1->FindDialog1->FindNextButton(), Qt::LeftButton);
    }
};

TEST_F(Search, TheSearchCommandOpensTheFindDialogAndLocksThePane) {
    Open(Fixture("north.tng"));
    Press(form1->Button3);
    EXPECT_TRUE(form1->FindDialog1->Visible());
    EXPECT_EQ(form1->Search.SearchActive, 1);
    EXPECT_TRUE(form1->Memo1->ReadOnly());

    QTest::mouseClick(form1->FindDialog1->CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(form1->FindDialog1->Visible());
    EXPECT_EQ(form1->Search.SearchActive, 0);
    EXPECT_FALSE(form1->Memo1->ReadOnly());
}

TEST_F(Search, FindNextShowsEachHitAndWraps) {
    Open(Fixture("north.tng"));
    Press(form1->Button3);
    // "BETA" matches "Beta" whatever the case, in entries 1 and 2. The third press therefore has
    // to start over at 1, and it does so without a message.
    const int expected[] = {1, 2, 1, 2};
    for (int hit : expected) {
        FindNextFor("BETA");
        EXPECT_EQ(form1->ListBox1->ItemIndex(), hit);
        EXPECT_EQ(form1->Memo1->Text(), NorthEntries()[hit]);
    }
    EXPECT_TRUE(form1->FindDialog1->Visible());
    EXPECT_TRUE(responder.messages.empty());
}

TEST_F(Search, EnterInTheTextBoxFindsNextAlsoAfterCancelWasClicked) {
    Open(Fixture("north.tng"));
    // The second round checks the dialog after Cancel has held the focus. It must find entry 1
    // again: a search that went on from the first round's hit would land on entry 2.
    for (int opening = 0; opening < 2; ++opening) {
        Press(form1->Button3);
        form1->FindDialog1->SetFindText("BETA");
        QTest::keyClick(form1->FindDialog1->TextBox(), Qt::Key_Return);
        EXPECT_TRUE(form1->FindDialog1->Visible()) << "opening " << opening;
        EXPECT_EQ(form1->ListBox1->ItemIndex(), 1) << "opening " << opening;
        QPushButton* cancel = form1->FindDialog1->CancelButton();
        cancel->setFocus(Qt::MouseFocusReason);  // as a click on it gives it
        QTest::mouseClick(cancel, Qt::LeftButton);
        ASSERT_FALSE(form1->FindDialog1->Visible());
    }
}

TEST_F(Search, ASearchTextFoundNowhereIsReported) {
    Open(Fixture("north.tng"));
    // Selects an entry first, so that the last check can tell that a search without a hit leaves
    // the selection alone.
    ClickCaption(2);
    Press(form1->Button3);
    FindNextFor("Gamma");
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text,
              "You reached the end of the list.\r\nNo result were found for \"Gamma\".");
    EXPECT_EQ(responder.messages[0].caption, "Information");
    EXPECT_EQ(responder.messages[0].buttons, TMsgDlgButtons{mbOK});
    EXPECT_EQ(form1->ListBox1->ItemIndex(), 2);
}

TEST_F(Search, AHitDoesNotWriteThePaneIntoThePreviousEntry) {
    Open(Fixture("north.tng"));
    ClickCaption(1);
    Press(form1->Button3);
    FindNextFor("object");
    EXPECT_EQ(form1->ListBox1->ItemIndex(), 2);
    EXPECT_EQ(Entries, NorthEntries());
    EXPECT_EQ(form1->Edit.Modified, 0);
}

// A found entry is the one typed into once the dialog closes: its state when shown is what an
// edit is measured against, as after a click, whatever entry was clicked before.
TEST_F(Search, AnEditOfAFoundEntryIsUnsavedWork) {
    const struct {
        const char* name;
        int clickedFirst;  // -1: nothing clicked before the search
        const char* findText;
        int found;
        const char* typed;  // replaces the whole entry
    } cases[] = {{"emptied, nothing clicked before", -1, "object", 2, nullptr},
                 {"made equal to the entry clicked before", 1, "object", 2,
                  "NewThing AICreature;\r\nAlpha 4;\r\nBeta;"}};
    for (const auto& c : cases) {
        Open(Fixture("north.tng"));
        if (c.clickedFirst >= 0) ClickCaption(c.clickedFirst);
        Press(form1->Button3);
        FindNextFor(c.findText);
        ASSERT_EQ(form1->ListBox1->ItemIndex(), c.found) << c.name;
        QTest::keyClick(form1->FindDialog1->TextBox(), Qt::Key_Escape);
        TextPane* pane = form1->Memo1->Editor();
        pane->SelectAll();
        if (c.typed == nullptr) {
            pane->DeleteSelection();
        } else {
            pane->Type(QString::fromLatin1(c.typed));
        }
        ASSERT_NE(Entries[static_cast<std::size_t>(c.found)],
                  NorthEntries()[static_cast<std::size_t>(c.found)])
            << c.name;
        EXPECT_EQ(form1->Edit.Modified, 1) << c.name;
        form1->Edit.Modified = 0;  // the next Open asks nothing
    }
}

TEST_F(Search, WhileTheDialogIsOpenThePaneTakesNoTypingWhateverIsClicked) {
    Open(Fixture("north.tng"));
    Press(form1->Button3);
    // Entry 0 is a section start, the other two are things. Ending on 2 matters, because the pane
    // is compared with that entry below.
    for (int caption : {1, 0, 2}) {
        ClickCaption(caption);
        EXPECT_TRUE(form1->Memo1->ReadOnly()) << "after a click on caption " << caption;
    }
    Type("not stored");
    EXPECT_EQ(form1->Memo1->Text(), NorthEntries()[2]) << "the pane shows what the entry holds";
    // Loading a file fills the pane anew, which must not unlock it while the dialog is still open.
    Open(Fixture("north.tng"));
    EXPECT_TRUE(form1->Memo1->ReadOnly()) << "after opening a file";
    EXPECT_EQ(Entries, NorthEntries());
    EXPECT_EQ(form1->Edit.Modified, 0);
}

TEST_F(Search, ClosingTheDialogGivesThePaneTheStateAClickWouldGive) {
    // Section markers end up read-only and things editable; what counts is the entry selected
    // last, by click or by hit. In the last row the click on marker 3 is followed by a hit on
    // thing 1, so the pane becomes editable.
    const struct {
        const char* name;
        int clicked;           // -1: no click while the dialog is open
        const char* findText;  // a Find Next press after the click, or none
        bool readOnly;
    } cases[] = {{"nothing selected", -1, nullptr, false},
                 {"a section start clicked", 0, nullptr, true},
                 {"a thing clicked", 1, nullptr, false},
                 {"a section end found", -1, "sectionend", true},
                 {"a thing found after a section marker was clicked", 3, "alpha", false}};
    for (const auto& c : cases) {
        Open(Fixture("north.tng"));
        Press(form1->Button3);
        if (c.clicked >= 0) ClickCaption(c.clicked);
        if (c.findText != nullptr) FindNextFor(c.findText);
        QTest::keyClick(form1->FindDialog1->TextBox(), Qt::Key_Escape);
        EXPECT_EQ(form1->Search.SearchActive, 0) << c.name;
        EXPECT_EQ(form1->Memo1->ReadOnly(), c.readOnly) << c.name;
    }
    // Relies on the last case of the table, which leaves entry 1 selected and editable.
    Type("!");
    EXPECT_EQ(Entries[1], NorthEntries()[1] + "!") << "typing is stored again";
    EXPECT_EQ(form1->Edit.Modified, 1);
}

TEST_F(Search, TheHitIsSelectedAndStaysSelectedForCopyAndTypingOnceTheDialogCloses) {
    Open(Fixture("north.tng"));
    Press(form1->Button3);
    FindNextFor("BETA");
    TextPane* pane = form1->Memo1->Editor();
    // Positions count bytes, with two for each line break. Entry 1 has 20 + 2 bytes in its first
    // line and 8 + 2 in its second, so "Beta" runs from 32 to 36.
    const std::size_t at = NorthEntries()[1].find("Beta");
    EXPECT_EQ(pane->AnchorPosition(), at);
    EXPECT_EQ(pane->CursorPosition(), at + 4);
    EXPECT_TRUE(form1->Memo1->ReadOnly()) << "the read-only state is the find dialog's";

    QTest::keyClick(form1->FindDialog1->TextBox(), Qt::Key_Escape);
    EXPECT_EQ(pane->SelectedText(), "Beta");
    EXPECT_EQ(form1->Widget()->focusWidget(), pane) << "the keys go to the found text";
    // The window's own focusWidget() is set even while another window is active, but the keys
    // below go to the application's focus widget, so the main window has to be active first.
    form1->Widget()->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(form1->Memo1->Focused());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Beta");
    QTest::keyClicks(QApplication::focusWidget(), "Gamma");
    EXPECT_EQ(Entries[1], "NewThing AICreature;\r\nAlpha 4;\r\nGamma;");
    EXPECT_EQ(form1->Edit.Modified, 1);
}

TEST_F(Search, ClosingTheDialogAfterAClickLeavesTheFocusWhereItWas) {
    Open(Fixture("north.tng"));
    Press(form1->Button3);
    FindNextFor("BETA");
    // The click makes the list the last thing used, so closing the dialog must not pull the focus
    // into the pane as it does straight after a hit.
    ClickCaption(2);
    QTest::keyClick(form1->FindDialog1->TextBox(), Qt::Key_Escape);
    EXPECT_EQ(form1->Widget()->focusWidget(), form1->ListBox1->View());
}

TEST_F(Search, AHitOutOfViewIsScrolledToTheMiddleOfThePane) {
    const struct {
        const char* name;
        int linesBefore;
        int columnsBefore;
    } cases[] = {{"far down", 3000, 0}, {"far right", 0, 5000}, {"far down and right", 3000, 5000}};
    for (const auto& c : cases) {
        std::string bytes = "Version 2;\r\n\r\nNewThing Object;\r\n";
        for (int i = 0; i < c.linesBefore; ++i) bytes += "Line " + std::to_string(i) + ";\r\n";
        bytes += std::string(static_cast<std::size_t>(c.columnsBefore), ' ') + "Target;\r\n";
        // Text below the hit gives the pane room to scroll the hit to the middle; at the end of
        // the text the scroll range would stop it lower down.
        for (int i = 0; i < 3000; ++i) bytes += "After;\r\n";
        bytes += "EndThing;\r\n";
        const std::string path = TempPath("long.tng");
        WriteFile(path, bytes);
        Open(path);
        Press(form1->Button3);
        FindNextFor("target");
        TextPane* pane = form1->Memo1->Editor();
        ASSERT_EQ(pane->SelectedText(), "Target") << c.name;
        const QRect shown = pane->viewport()->rect();
        const QRect start = pane->CaretRect(pane->AnchorPosition());
        EXPECT_TRUE(shown.contains(start) && shown.contains(pane->CursorRect())) << c.name;
        // Without lines before it the hit sits near the top of the text and cannot be centred, so
        // only its visibility is checked. Otherwise it may be off the middle by one caret height.
        if (c.linesBefore > 0) {
            EXPECT_LE(std::abs(start.center().y() - shown.center().y()), start.height()) << c.name;
        }
        QTest::keyClick(form1->FindDialog1->TextBox(), Qt::Key_Escape);
    }
}

TEST_F(Search, ClosingTheProgramClosesTheFindDialog) {
    Open(Fixture("north.tng"));
    Press(form1->Button3);
    // Closes the main window while the search is still running, so the dialog has to go with it.
    CloseWindow();
    EXPECT_FALSE(form1->Visible());
    EXPECT_FALSE(form1->FindDialog1->Visible());
    EXPECT_EQ(form1->Search.SearchActive, 0);
}

}  // namespace
