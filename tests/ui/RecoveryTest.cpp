// Unsaved work kept in the recovery folder and offered again; a file changed on disk by another
// program is neither overwritten nor left stale without a question.
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "document/ThingFile.h"
#include "document/Unit3.h"
#include "platform/Dispatch.h"
#include "rtl/RecoveryStore.h"
#include "tests/document/ChildProcess.h"
#include "tests/ui/MainWindowFixture.h"

using namespace Quillmere;

namespace {

class Recovery : public MainWindow {
  protected:
    // north.tng open, with "!" typed at the end of its second thing.
    void OpenAndEdit() {
        file = Fixture("north.tng");
        Open(file);
        ClickCaption(2);
        Type("!");
        ASSERT_EQ(form1->Edit.Modified, 1);
        responder.Reset();
    }

    // Another program writes the file: other bytes, another modification time.
    void ChangeOnDisk(const std::string& bytes) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        WriteFile(file, bytes);
    }

    std::vector<RecoveryCopy> Copies() const { return ListRecoveryCopies(); }

    // A copy of north.tng with an extra line in its first thing, left by `pid`.
    RecoveryCopy LeaveCopy(long pid, std::uint64_t start = 0) {
        RecoveryRecord record = OwnRecord(RecoveryPathOf(file), *IdentityOf(file));
        record.pid = pid;
        record.processStart = start;
        record.program = "quillmere";
        WriteRecoveryCopy(NewRecoveryStem(), record, LeftBytes.size(),
                          [](FileSink& sink) { sink.write(LeftBytes); });
        return Copies().front();
    }

    static void ExpectQuestion(const MessageQuestion& question, const std::regex& text,
                               TMsgDlgBtn defaultButton) {
        EXPECT_TRUE(std::regex_match(question.text, text)) << question.text;
        EXPECT_EQ(question.caption, "Confirmation");
        EXPECT_EQ(question.buttons, (TMsgDlgButtons{mbYes, mbNo}));
        EXPECT_EQ(question.defaultButton, defaultButton) << question.text;
        EXPECT_EQ(question.escapeButton, mbNo);
    }

    std::string file;
    inline static const std::string LeftBytes =
        "Version 2;\r\n\r\nXXXSectionStart North;\r\n\r\nNewThing AICreature;\r\nAlpha 4;\r\n"
        "Beta;\r\nLeft unsaved;\r\n\r\nXXXSectionEnd;\r\n\r\n";
    inline static const std::regex RestoreText{
        "Quillmere stopped before the changes to north\\.tng were saved "
        "\\(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d\\)\\. Restore them\\?"};
};

TEST_F(Recovery, UnsavedWorkIsCopiedWithinASecondAndTheCopyGoesWithTheWork) {
    const struct {
        const char* how;
        std::function<void()> end;
    } endings[] = {
        {"saved",
         [this] {
             responder.AnswerFile(file);
             Press(form1->Button2);
         }},
        {"No to the save question, another file opened",
         [this] {
             responder.AnswerMessage(mbNo);
             Open(Fixture("wide.tng"));
         }},
        {"No at closing",
         [this] {
             responder.AnswerMessage(mbNo);
             CloseWindow();
         }},
    };
    for (const auto& ending : endings) {
        form1->Show();
        OpenAndEdit();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Copies().size() == 1; }, 1000)) << ending.how;
        const RecoveryCopy copy = Copies().front();
        EXPECT_EQ(copy.record.path, RecoveryPathOf(file)) << ending.how;
        EXPECT_EQ(copy.record.pid, ::getpid());
        EXPECT_EQ(ReadFile(copy.copyPath), ThingFileBytes(Entries, form1->Captions()));

        Type("?");  // a later change follows
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return ReadFile(copy.copyPath).find("Beta;!?") != std::string::npos; }, 1000))
            << ending.how;

        ending.end();
        EXPECT_TRUE(Copies().empty()) << ending.how;
        QTest::qWait(300);
        EXPECT_TRUE(Copies().empty()) << ending.how << ": no late write brings it back";
        responder.Reset();
    }
}

TEST_F(Recovery, ASaveOverAFileChangedOnDiskAsksFirstAndNoKeepsTheOtherProgramsBytes) {
    for (TMsgDlgBtn answer : {mbNo, mbYes}) {
        OpenAndEdit();
        const std::string theirs = "Version 2;\r\n\r\nNewThing Theirs;\r\n\r\n";
        ChangeOnDisk(theirs);
        form1->Recovery().WriteNow();
        responder.AnswerFile(file);
        responder.AnswerMessage(answer);

        Press(form1->Button2);

        ASSERT_EQ(responder.messages.size(), 1u);
        ExpectQuestion(responder.messages[0],
                       std::regex("north\\.tng has changed on disk since it was opened\\. "
                                  "Replace it with this document\\?"),
                       mbNo);
        if (answer == mbNo) {
            EXPECT_EQ(ReadFile(file), theirs);
            EXPECT_EQ(form1->Edit.Modified, 1);
            EXPECT_EQ(Copies().size(), 1u) << "the copy stays with the work";
        } else {
            EXPECT_NE(ReadFile(file).find("Beta;!"), std::string::npos);
            EXPECT_EQ(form1->Edit.Modified, 0);
            EXPECT_TRUE(Copies().empty());
        }
        form1->Edit.Modified = 0;
        responder.Reset();
    }
}

// The file changes again while the question is up: the save asks again before it replaces the
// file, and No keeps what the other program wrote last.
TEST_F(Recovery, AChangeOnDiskWhileTheQuestionIsUpIsAskedAboutAgain) {
    OpenAndEdit();
    ChangeOnDisk("Version 2;\r\n\r\nNewThing Theirs;\r\n\r\n");
    const std::string later = "Version 2;\r\n\r\nNewThing Later;\r\n\r\n";
    responder.AnswerFile(file);
    responder.AnswerMessage(mbYes);
    responder.AnswerMessage(mbNo);
    responder.whileAsked = [&](const MessageQuestion&) {
        if (responder.messages.size() == 1) ChangeOnDisk(later);
    };

    Press(form1->Button2);

    ASSERT_EQ(responder.messages.size(), 2u);
    for (const MessageQuestion& question : responder.messages)
        ExpectQuestion(question,
                       std::regex("north\\.tng has changed on disk since it was opened\\. "
                                  "Replace it with this document\\?"),
                       mbNo);
    EXPECT_EQ(ReadFile(file), later);
    EXPECT_EQ(form1->Edit.Modified, 1);
    form1->Edit.Modified = 0;
}

TEST_F(Recovery, NoToReplacingStopsTheCommandThatAskedToSave) {
    OpenAndEdit();
    ChangeOnDisk("Version 2;\r\n\r\n");
    // Closing: Yes to the save question, the same file in the dialog, No to replacing it.
    responder.AnswerMessage(mbYes);
    responder.AnswerFile(file);
    responder.AnswerMessage(mbNo);
    CloseWindow();

    EXPECT_TRUE(form1->Widget()->isVisible());
    EXPECT_EQ(Captions(), NorthCaptions);
    EXPECT_EQ(form1->Edit.Modified, 1);
    EXPECT_EQ(ReadFile(file), "Version 2;\r\n\r\n");
}

TEST_F(Recovery, SavingOntoTheFileAgainAsksNothingWhenOnlyThisProgramWroteIt) {
    OpenAndEdit();
    responder.AnswerFile(file);
    Press(form1->Button2);
    Type("?");
    responder.AnswerFile(file);
    Press(form1->Button2);
    EXPECT_TRUE(responder.messages.empty());
    EXPECT_NE(ReadFile(file).find("Beta;!?"), std::string::npos);
}

TEST_F(Recovery, BackInTheProgramAFileChangedOnDiskIsOfferedAgainOnce) {
    file = Fixture("north.tng");
    Open(file);
    ChangeOnDisk("Version 2;\r\n\r\nNewThing Theirs;\r\n\r\n");
    responder.AnswerMessage(mbYes);

    for (int activation = 0; activation < 2; ++activation)
        emit qApp->applicationStateChanged(Qt::ApplicationActive);

    ASSERT_EQ(responder.messages.size(), 1u) << "once for each version of the file";
    ExpectQuestion(responder.messages[0],
                   std::regex("north\\.tng has changed on disk\\. Reload it\\?"), mbYes);
    EXPECT_EQ(Captions(), std::vector<std::string>{"NewThing Theirs"});

    // With unsaved changes the document stays as it is, unasked.
    ClickCaption(0);
    Type("!");
    ChangeOnDisk("Version 2;\r\n\r\n");
    responder.Reset();
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(responder.messages.empty());
}

TEST_F(Recovery, OpeningAFileWhoseWorkAnEndedProcessLeftOffersIt) {
    for (TMsgDlgBtn answer : {mbNo, mbYes}) {
        file = Fixture("north.tng");
        const std::string onDisk = ReadFile(file);
        LeaveCopy(EndedProcess());
        responder.AnswerMessage(answer);

        Open(file);

        ASSERT_EQ(responder.messages.size(), 1u);
        ExpectQuestion(responder.messages[0], RestoreText, mbYes);
        EXPECT_EQ(ReadFile(file), onDisk) << "the file itself is not touched";
        if (answer == mbYes) {
            EXPECT_EQ(Captions(), (std::vector<std::string>{
                                      "XXXSectionStart", "NewThing AICreature", "XXXSectionEnd"}));
            EXPECT_EQ(Entries[1], "NewThing AICreature;\r\nAlpha 4;\r\nBeta;\r\nLeft unsaved;");
            EXPECT_EQ(form1->Edit.Modified, 1);
            ASSERT_EQ(Copies().size(), 1u);
            EXPECT_EQ(Copies()[0].record.pid, ::getpid()) << "the copy is this window's now";
            // Closing asks the save question.
            responder.Reset();
            responder.AnswerMessage(mbNo);
            CloseWindow();
            EXPECT_EQ(responder.messages.size(), 1u);
            EXPECT_TRUE(Copies().empty());
        } else {
            EXPECT_EQ(Captions(), NorthCaptions);
            EXPECT_EQ(Entries, NorthEntries());
            EXPECT_EQ(form1->Edit.Modified, 0);
            EXPECT_TRUE(Copies().empty()) << "No deletes the copy";
        }
        responder.Reset();
    }
}

TEST_F(Recovery, TheFileNamedAtStartAndReadAheadOpensAsRestoredOrAsOnDisk) {
    for (TMsgDlgBtn answer : {mbNo, mbYes}) {
        file = Fixture("north.tng");
        LeaveCopy(EndedProcess());
        responder.AnswerMessage(answer);
        EarlyRead read(file, std::nullopt);
        form1->ReadAhead(&read);

        form1->OpenFile(file);

        ASSERT_EQ(responder.messages.size(), 1u);
        EXPECT_FALSE(read.Holds()) << "the read's memory is given up, also when not used";
        if (answer == mbYes) {
            EXPECT_EQ(Entries[1], "NewThing AICreature;\r\nAlpha 4;\r\nBeta;\r\nLeft unsaved;");
            EXPECT_EQ(form1->Edit.Modified, 1);
        } else {
            EXPECT_EQ(Captions(), NorthCaptions);
            EXPECT_EQ(Entries, NorthEntries());
            EXPECT_EQ(form1->Edit.Modified, 0);
        }
        form1->Edit.Modified = 0;
        responder.Reset();
    }
}

TEST_F(Recovery, TheReadAheadIsGivenUpWhenTheFirstOpenStopsBeforeReading) {
    file = Fixture("north.tng");
    const long other = static_cast<long>(::getppid());
    const RecoveryCopy copy = LeaveCopy(other, ProcessStart(other));
    responder.AnswerMessage(mbNo);  // not opened here
    EarlyRead read(file, std::nullopt);
    form1->ReadAhead(&read);

    EXPECT_FALSE(Dispatch([&] { form1->OpenFile(file); })) << "the open stops";

    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_TRUE(Captions().empty());
    EXPECT_FALSE(read.Holds()) << "the read's memory is given up";
    RemoveRecoveryCopy(copy.stem);
}

TEST_F(Recovery, WorkLeftByAProcessThatHasEndedButIsNotYetWaitedForIsOffered) {
    file = Fixture("north.tng");
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    siginfo_t ended{};
    ::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT);  // a zombie now
    LeaveCopy(child, ProcessStart(child));
    responder.AnswerMessage(mbYes);

    Open(file);

    ASSERT_EQ(responder.messages.size(), 1u);
    ExpectQuestion(responder.messages[0], RestoreText, mbYes);
    EXPECT_EQ(Entries[1], "NewThing AICreature;\r\nAlpha 4;\r\nBeta;\r\nLeft unsaved;");
    ::waitpid(child, nullptr, 0);
}

TEST_F(Recovery, AStartWithoutAFileOffersTheNewestWorkLeftBehind) {
    file = Fixture("north.tng");
    LeaveCopy(EndedProcess());
    responder.AnswerMessage(mbYes);

    form1->RestoreLeftWork();

    ASSERT_EQ(responder.messages.size(), 1u);
    ExpectQuestion(responder.messages[0], RestoreText, mbYes);
    EXPECT_EQ(Entries[1], "NewThing AICreature;\r\nAlpha 4;\r\nBeta;\r\nLeft unsaved;");
    EXPECT_EQ(form1->Edit.Modified, 1);
    EXPECT_EQ(form1->Caption(), "Quillmere by Ozzerin (north.tng)");
}

// The work left behind is of a file that another running window holds with unsaved changes:
// that is asked first, as when the file is opened.
TEST_F(Recovery, AStartWithoutAFileAsksFirstWhenTheFileHasUnsavedWorkInAnotherWindow) {
    for (TMsgDlgBtn answer : {mbNo, mbYes}) {
        file = Fixture("north.tng");
        const long other = static_cast<long>(::getppid());
        LeaveCopy(other, ProcessStart(other));
        LeaveCopy(EndedProcess());
        responder.AnswerMessage(answer);
        if (answer == mbYes) responder.AnswerMessage(mbYes);

        form1->RestoreLeftWork();

        ASSERT_EQ(responder.messages.size(), answer == mbYes ? 2u : 1u);
        EXPECT_NE(responder.messages[0].text.find("in another Quillmere window"), std::string::npos)
            << responder.messages[0].text;
        if (answer == mbYes) {
            ExpectQuestion(responder.messages[1], RestoreText, mbYes);
            EXPECT_EQ(Entries[1], "NewThing AICreature;\r\nAlpha 4;\r\nBeta;\r\nLeft unsaved;");
        } else {
            EXPECT_TRUE(Captions().empty()) << "nothing opens";
            EXPECT_EQ(Copies().size(), 2u) << "both copies stay";
        }
        for (const RecoveryCopy& copy : Copies()) RemoveRecoveryCopy(copy.stem);
        form1->Edit.Modified = 0;
        responder.Reset();
    }
}

TEST_F(Recovery, AFileWithUnsavedWorkInAnotherRunningWindowAsksFirst) {
    for (TMsgDlgBtn answer : {mbNo, mbYes}) {
        file = Fixture("north.tng");
        const long other = static_cast<long>(::getppid());
        const RecoveryCopy copy = LeaveCopy(other, ProcessStart(other));
        responder.AnswerMessage(answer);

        Open(file);

        ASSERT_EQ(responder.messages.size(), 1u);
        ExpectQuestion(responder.messages[0],
                       std::regex("north\\.tng has unsaved changes in another Quillmere window "
                                  "\\(process " +
                                  std::to_string(other) + "\\)\\. Open it here anyway\\?"),
                       mbNo);
        EXPECT_EQ(Captions().empty(), answer == mbNo) << "No leaves the window as it was";
        EXPECT_EQ(Copies().size(), 1u) << "the other window's copy stays";
        RemoveRecoveryCopy(copy.stem);
        responder.Reset();
    }
}

TEST_F(Recovery, AKeptDocumentKeepsItsCopyWhenTheOpenThatDroppedItStopsAtTheOtherWindowsQuestion) {
    OpenAndEdit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Copies().size() == 1; }, 1000));
    const std::string other = Fixture("wide.tng");
    const std::string otherFile = file;
    file = other;
    const long running = static_cast<long>(::getppid());
    const RecoveryCopy theirs = LeaveCopy(running, ProcessStart(running));
    file = otherFile;
    // No to the save question, the other file, No to opening it here.
    responder.AnswerMessage(mbNo);
    responder.AnswerFile(other);
    responder.AnswerMessage(mbNo);

    Press(form1->Button1);

    ASSERT_EQ(responder.messages.size(), 2u);
    EXPECT_EQ(Captions(), NorthCaptions) << "the document stays";
    EXPECT_EQ(form1->Edit.Modified, 1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (const RecoveryCopy& copy : Copies())
                if (copy.record.pid == ::getpid()) return true;
            return false;
        },
        1000))
        << "the work still shown has its copy again";
    RemoveRecoveryCopy(theirs.stem);
}

TEST_F(Recovery, ARecoveryFolderThatCannotBeMadeCostsTheCopyButNeverTheOpen) {
    const std::string blocker = TempPath("not-a-folder");
    WriteFile(blocker, "x");
    ::setenv("XDG_STATE_HOME", (blocker + "/state").c_str(), 1);
    file = Fixture("north.tng");

    form1->RestoreLeftWork();
    Open(file);
    ClickCaption(2);
    Type("!");
    QTest::qWait(400);

    EXPECT_TRUE(responder.messages.empty()) << responder.messages.front().text;
    EXPECT_EQ(Captions(), NorthCaptions);
    EXPECT_EQ(form1->Edit.Modified, 1);
}

// After a restart of the machine, or in a sandbox that numbers its processes afresh, the
// process that left the work may have had this process's id.
TEST_F(Recovery, WorkLeftByAnEndedProcessThatHadThisProcesssIdIsOffered) {
    file = Fixture("north.tng");
    LeaveCopy(::getpid(), ProcessStart(::getpid()) + 1);
    responder.AnswerMessage(mbYes);

    Open(file);

    ASSERT_EQ(responder.messages.size(), 1u);
    ExpectQuestion(responder.messages[0], RestoreText, mbYes);
    EXPECT_EQ(Entries[1], "NewThing AICreature;\r\nAlpha 4;\r\nBeta;\r\nLeft unsaved;");
}

// An in-place save that failed in the middle of its write keeps the whole new content as a copy
// of this process; once a later save has made the file whole, that copy is no work left behind.
TEST_F(Recovery, ASuccessfulSaveRemovesTheCopyAFailedInPlaceSaveOfTheFileKept) {
    OpenAndEdit();
    const std::string kept = NewRecoveryStem();
    WriteRecoveryCopy(kept, OwnRecord(RecoveryPathOf(file), *IdentityOf(file)), LeftBytes.size(),
                      [](FileSink& sink) { sink.write(LeftBytes); });
    responder.AnswerFile(file);

    Press(form1->Button2);

    EXPECT_TRUE(Copies().empty());
}

}  // namespace
