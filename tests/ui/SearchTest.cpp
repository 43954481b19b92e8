#include <QTest>

#include "tests/ui/MainWindowFixture.h"
#include "platform/TApplication.h"
#include "document/Unit3.h"

namespace {

class Search : public MainWindow {
  protected:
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
    const int expected[] = {1, 2, 1, 2};
    for (int hit : expected) {
        FindNextFor("BETA");
        EXPECT_EQ(form1->ListBox1->ItemIndex(), hit);
        EXPECT_EQ(form1->Memo1->Text(), NorthEntries()[hit]);
    }
    EXPECT_TRUE(form1->FindDialog1->Visible());
    EXPECT_TRUE(responder.messages.empty());
}

TEST_F(Search, ASearchTextFoundNowhereIsReported) {
    Open(Fixture("north.tng"));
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
    EXPECT_EQ(form1->Edit.EntrySnapshot, NorthEntries()[1]) << "a hit takes no snapshot";
    EXPECT_EQ(form1->Edit.Modified, 0);
}

TEST_F(Search, WhileTheDialogIsOpenTypingIsNotStored) {
    Open(Fixture("north.tng"));
    Press(form1->Button3);
    ClickCaption(1);
    EXPECT_FALSE(form1->Memo1->ReadOnly()) << "a thing caption makes the pane editable";
    Type("not stored");
    EXPECT_EQ(Entries, NorthEntries());
    EXPECT_EQ(form1->Edit.Modified, 0);

    QTest::keyClick(form1->FindDialog1->TextBox(), Qt::Key_Escape);
    Type("!");
    EXPECT_EQ(Entries[1], NorthEntries()[1] + "not stored!");
    EXPECT_EQ(form1->Edit.Modified, 1);
}

TEST_F(Search, ClosingTheProgramClosesTheFindDialog) {
    Open(Fixture("north.tng"));
    Press(form1->Button3);
    CloseWindow();
    EXPECT_FALSE(form1->Visible());
    EXPECT_FALSE(form1->FindDialog1->Visible());
    EXPECT_EQ(form1->Search.SearchActive, 0);
}

}  // namespace
