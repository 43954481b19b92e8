#include <cstdio>

#include "tests/ui/MainWindowFixture.h"
#include "document/Unit3.h"

using namespace Quillmere;

namespace {

// The answer to the save question and, after Yes, what the save dialog does.
enum class SaveDialogAnswer { None, Chooses, Cancels, Fails };

struct Answer {
    const char* name;
    TMsgDlgBtn button;
    SaveDialogAnswer save;
};

const Answer Answers[] = {{"Cancel", mbCancel, SaveDialogAnswer::None},
                          {"No", mbNo, SaveDialogAnswer::None},
                          {"Yes", mbYes, SaveDialogAnswer::Chooses},
                          {"Yes, then cancel", mbYes, SaveDialogAnswer::Cancels},
                          {"Yes, then a failed save", mbYes, SaveDialogAnswer::Fails}};

class SaveQuestion : public MainWindow {
  protected:
    // An open document with one unsaved change.
    void EditSomething() {
        form1->Edit.Modified = 0;  // what the previous case left is not asked about
        Open(Fixture("north.tng"));
        ClickCaption(2);
        Type("!");
        ASSERT_EQ(form1->Edit.Modified, 1);
        // Copied after the edit, so that a refused action can be shown to have kept it. The reset
        // comes last because the Open above would otherwise leave its own "open" in the log.
        edited = Entries;
        responder.Reset();
    }
    void Script(const Answer& answer) {
        responder.AnswerMessage(answer.button);
        if (answer.save == SaveDialogAnswer::Chooses) responder.AnswerFile(TempPath("saved.tng"));
        if (answer.save == SaveDialogAnswer::Cancels) responder.AnswerFile(std::nullopt);
        // A failed save uses up two replies in this order: the path for the save dialog, then the
        // button for the box that follows.
        if (answer.save == SaveDialogAnswer::Fails) {
            responder.AnswerFile(TempPath("gone/x.tng"));
            responder.AnswerMessage(mbOK);  // the error box
        }
    }
    void ExpectTheQuestionAsked() {
        // Guards the index below; the save question comes first, and an error box may follow it.
        ASSERT_FALSE(responder.messages.empty());
        const MessageQuestion& question = responder.messages[0];
        EXPECT_EQ(question.text,
                  "The content of the file has been modified.\r\nDo you want to save the change?");
        EXPECT_EQ(question.caption, "Confirmation");
        EXPECT_EQ(question.icon, MessageIcon::Question);
        EXPECT_EQ(question.buttons, (TMsgDlgButtons{mbYes, mbNo, mbCancel}));
        EXPECT_EQ(question.defaultButton, mbYes);
    }
    bool Saved() { return ReadFile(TempPath("saved.tng")).find("Beta;!") != std::string::npos; }

    EntryList edited;
};

TEST_F(SaveQuestion, BeforeOpeningAnotherFile) {
    // Rows stand in the order of Answers, because the loop pairs the two tables by index.
    const struct {
        std::vector<std::string> asked;
        bool opened;
    } expected[] = {{{"message:Confirmation"}, false},
                    {{"message:Confirmation", "open"}, true},
                    {{"message:Confirmation", "save", "open"}, true},
                    {{"message:Confirmation", "save"}, false},
                    {{"message:Confirmation", "save", "message:Quillmere by Ozzerin"}, false}};
    for (std::size_t i = 0; i < std::size(Answers); ++i) {
        const Answer& answer = Answers[i];
        EditSomething();
        Script(answer);
        Open(Fixture("wide.tng"));
        ExpectTheQuestionAsked();
        EXPECT_EQ(responder.log, expected[i].asked) << answer.name;
        EXPECT_EQ(Saved(), answer.save == SaveDialogAnswer::Chooses) << answer.name;
        if (expected[i].opened) {
            EXPECT_EQ(form1->Caption(), "Quillmere by Ozzerin (wide.tng)") << answer.name;
            EXPECT_EQ(form1->Edit.Modified, 0) << answer.name;
        } else {
            EXPECT_EQ(Entries, edited) << answer.name;
            EXPECT_EQ(form1->Edit.Modified, 1) << answer.name;
        }
        EXPECT_EQ(responder.unscripted, 0) << answer.name;
        // The file written by the Yes case would otherwise make Saved() true in the two cases
        // after it.
        std::remove(TempPath("saved.tng").c_str());
    }
}

TEST_F(SaveQuestion, BeforeClosingTheWindow) {
    for (const Answer& answer : Answers) {
        EditSomething();
        Script(answer);
        CloseWindow();
        ExpectTheQuestionAsked();
        // Two of the five answers close the window: No, and Yes with a file chosen. After a
        // cancelled or failed save the window and the edit must both stay.
        const bool closes = answer.button == mbNo || answer.save == SaveDialogAnswer::Chooses;
        EXPECT_EQ(form1->Visible(), !closes) << answer.name;
        EXPECT_EQ(Saved(), answer.save == SaveDialogAnswer::Chooses) << answer.name;
        if (closes) {
            EXPECT_TRUE(Entries.empty()) << answer.name;
        } else {
            EXPECT_EQ(Entries, edited) << answer.name;
            EXPECT_EQ(form1->Edit.Modified, 1) << answer.name;
        }
        EXPECT_EQ(responder.unscripted, 0) << answer.name;
        std::remove(TempPath("saved.tng").c_str());
        // A case that closed the window leaves it hidden, and the next one has to click and type
        // in it.
        form1->Show();
    }
}

TEST_F(SaveQuestion, NotAskedWithoutChanges) {
    // Nothing is typed between the two files, so the log holds the two open dialogs and no
    // question.
    Open(Fixture("north.tng"));
    Open(Fixture("wide.tng"));
    CloseWindow();
    EXPECT_FALSE(form1->Visible());
    EXPECT_TRUE(responder.messages.empty());
    EXPECT_EQ(responder.log, (std::vector<std::string>{"open", "open"}));
}

}  // namespace
