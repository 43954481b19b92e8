// A modder's session through the real windows: open a level's thing file, edit, add, search,
// delete, save, and the save question before opening and closing.
#include <QTest>

#include "tests/ui/MainWindowFixture.h"
#include "document/Unit3.h"

using namespace Quillmere;

namespace {

// EditTheLevel turns the bytes of Level into those of EditedLevel, through the windows. Changing
// one of its steps therefore needs the same change in level-edited.tng.
class EndToEnd : public MainWindow {
  protected:
    std::string Level() const {
        return ReadFile(std::string(QUILLMERE_FIXTURES) + "/e2e/level.tng");
    }
    std::string EditedLevel() const {
        return ReadFile(std::string(QUILLMERE_FIXTURES) + "/e2e/level-edited.tng");
    }
    // The copy is written anew on each call, so a round that saved over it does not affect the
    // next one.
    void OpenLevel() {
        WriteFile(TempPath("level.tng"), Level());
        Open(TempPath("level.tng"));
    }
    // A new line at the end of the content pane.
    void PressReturn() {
        form1->Memo1->Editor()->MoveToEnd();
        QTest::keyClick(form1->Memo1->Editor(), Qt::Key_Return);
    }
    // Sets the text in the dialog directly and presses its button; EditTheLevel opens the dialog
    // with Button3 beforehand.
    void FindNextFor(const std::string& text) {
        form1->FindDialog1->SetFindText(text);
        QTest::mouseClick(form1->FindDialog1->FindNextButton(), Qt::LeftButton);
    }

    // Edits the Marker, adds a Village to Bowerstone and fills it in, searches, deletes the
    // barrel and tries to delete a section start: the document level-edited.tng holds.
    void EditTheLevel() {
        // The steps keep this order because each caption number counts on the insertions and
        // deletions before it.
        ClickCaption(2);
        PressReturn();
        Type("MarkerRadius 5.0;");

        Press(form1->Button4);
        form2->ComboBox1->Box()->setCurrentIndex(1);
        // End picks the last type in the sorted list, which is Village.
        QTest::keyClick(form2->ComboBox2->Box(), Qt::Key_End);
        QTest::mouseClick(form2->Button1->Widget(), Qt::LeftButton);
        // A failed ASSERT leaves only this helper, and the calling test goes on with its own
        // checks.
        ASSERT_EQ(form1->ListBox1->ItemIndex(), 5);
        ClickCaption(5);
        PressReturn();
        Type("Player 4;");

        Press(form1->Button3);
        std::vector<int> shown;
        // The first press finds entry 1 although 5 is selected, so the search starts at the top
        // and not at the selection. Four entries match, and the fifth press comes back to the
        // first.
        for (int press = 0; press < 5; ++press) {
            FindNextFor("definitiontype");
            shown.push_back(form1->ListBox1->ItemIndex());
        }
        EXPECT_EQ(shown, (std::vector<int>{1, 2, 6, 7, 1})) << "the fifth press wraps";
        QTest::mouseClick(form1->FindDialog1->CancelButton(), Qt::LeftButton);

        // The barrel is at 7 only because the Village went in at 5 before.
        ClickCaption(7);
        ChooseDeleteItem();
        ClickCaption(0);
        // The answer is queued first, since the refusal message is asked for during the call
        // below.
        responder.AnswerMessage(mbOK);
        ChooseDeleteItem();
    }
};

TEST_F(EndToEnd, AModdersSessionSavesExactlyTheEditedLevel) {
    OpenLevel();
    EXPECT_EQ(form1->Caption(), "Quillmere by Ozzerin (level.tng)");
    EXPECT_EQ(form1->ListBox1->Hint(), "8 elements in the list");

    EditTheLevel();
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text,
              "You can't delete XXXSectionStart/End item from the list");
    EXPECT_EQ(responder.messages[0].caption, "Erreur");
    // Eight entries, one added and one deleted, make eight again.
    EXPECT_EQ(form1->ListBox1->Hint(), "8 elements in the list");
    EXPECT_EQ(form1->Edit.Modified, 1);

    responder.AnswerFile(TempPath("out.tng"));
    Press(form1->Button2);
    EXPECT_EQ(ReadFile(TempPath("out.tng")), EditedLevel());
    EXPECT_EQ(ReadFile(TempPath("level.tng")), Level())
        << "saved elsewhere: the level is untouched";
    EXPECT_EQ(form1->Caption(), "Quillmere by Ozzerin (out.tng)");
    EXPECT_EQ(form1->Edit.Modified, 0);

    // Emptied by hand so that only the second open can fill them. Otherwise a failed open would
    // leave the old document, which would save to the same bytes.
    Entries.clear();
    form1->ListBox1->Items->Clear();
    Open(TempPath("out.tng"));
    responder.AnswerFile(TempPath("again.tng"));
    Press(form1->Button2);
    EXPECT_EQ(ReadFile(TempPath("again.tng")), EditedLevel())
        << "the saved file reads back the same";
}

// One answer to the save question and what must follow from it, shared by the tests for opening
// and for closing.
struct QuestionCase {
    const char* name;
    TMsgDlgBtn answer;
    bool stops;  // the command that asked stops
    bool saves;
};

const QuestionCase QuestionCases[] = {
    {"Cancel", mbCancel, true, false},
    {"No", mbNo, false, false},
    {"Yes", mbYes, false, true},
};

TEST_F(EndToEnd, TheSaveQuestionBeforeOpeningAnotherFile) {
    for (const QuestionCase& c : QuestionCases) {
        SCOPED_TRACE(c.name);
        // Cancel and No leave the flag at 1, and then OpenLevel itself would meet the save
        // question in the next round.
        form1->Edit.Modified = 0;
        OpenLevel();
        EditTheLevel();
        // Drops what opening and editing have logged, so that the log below holds only what this
        // press of Button1 asks.
        responder.Reset();
        responder.AnswerMessage(c.answer);
        if (c.saves) responder.AnswerFile(TempPath("saved.tng"));
        if (!c.stops) responder.AnswerFile(std::nullopt);  // then cancels the open dialog
        Press(form1->Button1);

        // Yes gives the question, the save dialog and the open dialog in that order; Cancel ends
        // after the question.
        std::vector<std::string> asked = {"message:Confirmation"};
        if (c.saves) asked.push_back("save");
        if (!c.stops) asked.push_back("open");
        EXPECT_EQ(responder.log, asked);
        EXPECT_EQ(Captions().size(), 8u) << "the document stays open";
        // After No the flag stays 1, because the open dialog was cancelled and the edited document
        // is still there.
        EXPECT_EQ(form1->Edit.Modified, c.saves ? 0 : 1);
        if (c.saves) {
            EXPECT_EQ(ReadFile(TempPath("saved.tng")), EditedLevel());
        }
        std::remove(TempPath("saved.tng").c_str());
    }
}

TEST_F(EndToEnd, TheSaveQuestionOnClosing) {
    for (const QuestionCase& c : QuestionCases) {
        SCOPED_TRACE(c.name);
        // A round whose close went through has hidden the window, so it is shown again.
        form1->Show();
        form1->Edit.Modified = 0;
        OpenLevel();
        EditTheLevel();
        responder.Reset();
        responder.AnswerMessage(c.answer);
        // Saves over the opened file itself, so its bytes on disk tell whether the answer was
        // followed.
        if (c.saves) responder.AnswerFile(TempPath("level.tng"));
        CloseWindow();

        EXPECT_EQ(form1->Visible(), c.stops);
        // A close that goes ahead also empties the document, while Cancel keeps it.
        EXPECT_EQ(Entries.empty(), !c.stops);
        EXPECT_EQ(ReadFile(TempPath("level.tng")), c.saves ? EditedLevel() : Level());
    }
}

}  // namespace
