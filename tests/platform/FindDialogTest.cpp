#include <gtest/gtest.h>

#include <QTest>

#include "tests/platform/GuiTestHelpers.h"
#include "tests/platform/ScriptedResponder.h"
#include "platform/TApplication.h"
#include "platform/TFindDialog.h"

using namespace Quillmere;

namespace {

class FindDialog : public testing::Test {
  protected:
    void SetUp() override {
        dialog = new TFindDialog(&form);
        dialog->OnFind = [this](TObject* sender) {
            EXPECT_EQ(sender, dialog);
            found.push_back(dialog->FindText());
        };
        dialog->OnClose = [this](TObject* sender) {
            EXPECT_EQ(sender, dialog);
            ++closes;
        };
        form.Show();
    }

    ScriptedResponder responder;
    HostForm form;
    TFindDialog* dialog = nullptr;
    std::vector<std::string> found;
    int closes = 0;
};

TEST_F(FindDialog, FindNextReportsTheTextAndTheDialogStaysOpen) {
    dialog->Execute();
    EXPECT_TRUE(dialog->Visible());
    EXPECT_FALSE(dialog->Dialog()->isModal());
    EXPECT_FALSE(dialog->FindNextButton()->isEnabled()) << "nothing to find yet";
    TypeText(dialog->TextBox(), QString::fromUtf8("Caf\xC3\xA9"));
    QTest::mouseClick(dialog->FindNextButton(), Qt::LeftButton);
    QTest::keyClick(dialog->TextBox(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog->Dialog()));
    QTest::keyClick(dialog->TextBox(), Qt::Key_F3);
    EXPECT_EQ(found, (std::vector<std::string>{"Caf\xE9", "Caf\xE9", "Caf\xE9"}));
    EXPECT_TRUE(dialog->Visible());
    EXPECT_EQ(closes, 0);
}

TEST_F(FindDialog, ExecuteOnAnOpenDialogOnlyBringsItToTheFront) {
    dialog->Execute();
    dialog->SetFindText("kept");
    dialog->Execute();
    EXPECT_TRUE(dialog->Visible());
    EXPECT_EQ(dialog->FindText(), "kept");
    EXPECT_EQ(closes, 0);
}

TEST_F(FindDialog, EveryWayOfClosingRunsOnCloseAndTheTextIsKept) {
    const struct {
        const char* name;
        std::function<void(TFindDialog*)> close;
    } ways[] = {
        {"Cancel", [](TFindDialog* d) { QTest::mouseClick(d->CancelButton(), Qt::LeftButton); }},
        {"Esc", [](TFindDialog* d) { QTest::keyClick(d->TextBox(), Qt::Key_Escape); }},
        {"close button", [](TFindDialog* d) { d->Dialog()->close(); }},
        {"program end", [](TFindDialog*) { Application->Terminate(); }},
    };
    for (const auto& way : ways) {
        // The CloseDialog that ends the previous round can count as well, so each way of closing
        // starts from zero.
        closes = 0;
        dialog->Execute();
        dialog->SetFindText(way.name);
        way.close(dialog);
        EXPECT_EQ(closes, 1) << way.name;
        EXPECT_FALSE(dialog->Visible()) << way.name;
        // Reads the text after a new Execute, which must not reset it.
        dialog->Execute();
        EXPECT_EQ(dialog->FindText(), way.name) << "kept for the next opening";
        dialog->CloseDialog();
    }
}

TEST_F(FindDialog, TheTextHoldsAtMost255Characters) {
    dialog->Execute();
    // 300 keystrokes against a limit of 255: the last 45 are dropped and the first 255 stay.
    QTest::keyClicks(dialog->TextBox(), QString(300, u'a'));
    EXPECT_EQ(dialog->FindText(), std::string(255, 'a'));
}

TEST_F(FindDialog, AClosedDialogIsNotClosedAgainAtTheEnd) {
    dialog->Execute();
    dialog->CloseDialog();
    Application->Terminate();
    // The one close comes from CloseDialog; Terminate finds the dialog closed and adds none.
    EXPECT_EQ(closes, 1);
}

}  // namespace
