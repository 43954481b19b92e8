#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "tests/platform/GuiTestHelpers.h"
#include "platform/TMemo.h"

namespace {

class Memo : public testing::Test {
  protected:
    void SetUp() override {
        memo = new TMemo(&form);
        memo->SetBounds(0, 0, 300, 200);
        memo->OnChange = [this](TObject* sender) {
            EXPECT_EQ(sender, memo);
            textsSeen.push_back(memo->Text());
        };
        form.Show();
        memo->SetFocus();
    }
    QPlainTextEdit* editor() { return memo->Editor(); }

    HostForm form;
    TMemo* memo = nullptr;
    std::vector<std::string> textsSeen;  // the text at each OnChange
};

TEST_F(Memo, SettingAnotherTextRunsOnChangeOnceBeforeReturning) {
    memo->SetText("one\r\ntwo");
    ASSERT_EQ(textsSeen.size(), 1u);
    EXPECT_EQ(textsSeen[0], "one\r\ntwo");
    EXPECT_EQ(editor()->document()->blockCount(), 2);

    memo->SetText("one\r\ntwo");
    EXPECT_EQ(textsSeen.size(), 1u) << "the same text runs nothing";
}

TEST_F(Memo, ClearingAndSwitchingReadOnlyRunNothing) {
    memo->SetText("kept");
    textsSeen.clear();
    memo->SetReadOnly(true);
    EXPECT_TRUE(memo->ReadOnly());
    memo->SetReadOnly(false);
    EXPECT_EQ(memo->Text(), "kept");
    memo->Clear();
    EXPECT_EQ(memo->Text(), "");
    EXPECT_TRUE(textsSeen.empty());
}

TEST_F(Memo, EveryUserEditRunsOnChangeOnce) {
    const struct {
        const char* name;
        std::function<void(QPlainTextEdit*)> edit;
        std::string after;
    } edits[] = {
        {"typing", [](QPlainTextEdit* e) { QTest::keyClick(e, Qt::Key_X); }, "abcx"},
        {"deleting", [](QPlainTextEdit* e) { QTest::keyClick(e, Qt::Key_Backspace); }, "ab"},
        {"Enter", [](QPlainTextEdit* e) { QTest::keyClick(e, Qt::Key_Return); }, "abc\r\n"},
        {"pasting",
         [](QPlainTextEdit* e) {
             QApplication::clipboard()->setText("p\nq");
             QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
         },
         "abcp\r\nq"},
        {"cutting",
         [](QPlainTextEdit* e) {
             e->selectAll();
             QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
         },
         ""},
        {"typing over a selection",
         [](QPlainTextEdit* e) {
             e->selectAll();
             QTest::keyClick(e, Qt::Key_Z);
         },
         "z"},
    };
    for (const auto& edit : edits) {
        memo->SetText("abc");
        editor()->moveCursor(QTextCursor::End);
        textsSeen.clear();
        edit.edit(editor());
        ASSERT_EQ(textsSeen.size(), 1u) << edit.name;
        EXPECT_EQ(textsSeen[0], edit.after) << edit.name;
    }
}

TEST_F(Memo, UndoIsAnEditToo) {
    memo->SetText("abc");
    editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(), "de");
    textsSeen.clear();
    QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(textsSeen.size(), 1u);
    EXPECT_NE(textsSeen[0], "abcde");
}

TEST_F(Memo, AReadOnlyPaneTakesNoTyping) {
    memo->SetText("fixed");
    memo->SetReadOnly(true);
    textsSeen.clear();
    QTest::keyClicks(editor(), "zz");
    EXPECT_EQ(memo->Text(), "fixed");
    EXPECT_TRUE(textsSeen.empty());
}

TEST_F(Memo, EveryByteSurvivesBeingShown) {
    const std::string texts[] = {AllBytes(),
                                 "no\xA0"
                                 "break",
                                 "a\r\nb\rc\nd\r\n\r\n",
                                 std::string("nul\0inside", 10),
                                 "\r\n",
                                 "\xA0"};
    for (const std::string& text : texts) {
        memo->SetText(text);
        EXPECT_EQ(memo->Text(), text);
    }
}

TEST_F(Memo, TypedCharactersBecomeCodePageBytes) {
    memo->SetText("");
    TypeText(editor(), QString::fromUtf8("\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5\xF0\x9F\x99\x82"));
    EXPECT_EQ(memo->Text(), "\xE9\x80??");
}

}  // namespace
