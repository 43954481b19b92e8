// Unsaved work kept in the recovery folder and offered again; a file changed on disk by another
// program is neither overwritten nor left stale without a question.
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
#include "platform/TApplication.h"
#include "rtl/RecoveryStore.h"
#include "tests/document/ChildProcess.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/RecoveryJournal.h"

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
        // Forgets the dialogs of the opening, so that tests count messages from zero.
        responder.Reset();
    }

    // Another program writes the file: other bytes, another modification time.
    void ChangeOnDisk(const std::string& bytes) {
        // The pause keeps the new modification time from coinciding with that of the version the
        // window knows.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        WriteFile(file, bytes);
    }

    std::vector<RecoveryCopy> Copies() const { return ListRecoveryCopies(); }

    // A copy of north.tng with an extra line in its first thing, left by `pid`.
    RecoveryCopy LeaveCopy(long pid, std::uint64_t start = 0, const std::string& bytes = LeftBytes,
                           const std::string& program = "quillmere") {
        RecoveryRecord record = OwnRecord(RecoveryPathOf(file), *IdentityOf(file));
        record.pid = pid;
        record.processStart = start;
        record.program = program;
        if (ProcessRunning(pid, start))
            record.executable = ExecutableOf(pid).value_or(FileIdentity{});
        const std::string stem = NewRecoveryStem();
        WriteRecoveryCopy(stem, record, bytes.size(), [&](FileSink& sink) { sink.write(bytes); });
        for (const RecoveryCopy& copy : Copies())
            if (copy.stem == stem) return copy;
        ADD_FAILURE() << "the copy left is not listed";
        return {};
    }

    std::string StateFolder() const { return state.path() + "/quillmere"; }

    // The recovery data this window keeps, moved to a stem of a process that has ended: what a
    // kill of this window would leave.
    void LeaveOwnDataAsKilled() {
        const RecoveryCopy own = Copies().front();
        const std::string stem = std::to_string(EndedProcess()) + "-0000abcd";
        for (const auto& item : std::filesystem::directory_iterator(StateFolder())) {
            const std::string name = item.path().filename().string();
            if (name.rfind(own.stem + ".", 0) == 0)
                std::filesystem::rename(item.path(),
                                        StateFolder() + "/" + stem + name.substr(own.stem.size()));
        }
        RecoveryRecord record = own.record;
        record.pid = std::stol(stem);
        record.processStart = 0;
        WriteRecoveryRecord(stem, record);
    }

    // The pattern has to match the whole text, not a part of it. Escape must mean No for every
    // question, while the default differs: Yes for restoring and reloading, No for replacing a
    // file or opening one that is in use elsewhere.
    static void ExpectQuestion(const MessageQuestion& question, const std::regex& text,
                               TMsgDlgBtn defaultButton) {
        EXPECT_TRUE(std::regex_match(question.text, text)) << question.text;
        EXPECT_EQ(question.caption, "Confirmation");
        EXPECT_EQ(question.buttons, (TMsgDlgButtons{mbYes, mbNo}));
        EXPECT_EQ(question.defaultButton, defaultButton) << question.text;
        EXPECT_EQ(question.escapeButton, mbNo);
    }

    std::string file;
    // Has one thing where north.tng has two, so a restored document shows 3 captions and the file
    // on disk 4, and the two cannot be mistaken for each other.
    inline static const std::string LeftBytes =
        "Version 2;\r\n\r\nXXXSectionStart North;\r\n\r\nNewThing AICreature;\r\nAlpha 4;\r\n"
        "Beta;\r\nLeft unsaved;\r\n\r\nXXXSectionEnd;\r\n\r\n";
    // The time depends on when the copy was written, so only its shape is checked.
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
        EXPECT_EQ(RestoredBytes(copy), ThingFileBytes(Entries, form1->Captions()));

        Type("?");  // a later change follows
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return RestoredBytes(copy).find("Beta;!?") != std::string::npos; }, 1000))
            << ending.how;

        ending.end();
        EXPECT_TRUE(Copies().empty()) << ending.how;
        QTest::qWait(1000);
        EXPECT_TRUE(Copies().empty()) << ending.how << ": no late write brings it back";
        responder.Reset();
    }
}

TEST_F(Recovery, ASaveOverAFileChangedOnDiskAsksFirstAndNoKeepsTheOtherProgramsBytes) {
    for (TMsgDlgBtn answer : {mbNo, mbYes}) {
        OpenAndEdit();
        const std::string theirs = "Version 2;\r\n\r\nNewThing Theirs;\r\n\r\n";
        ChangeOnDisk(theirs);
        // Writes the copy at once, so the count checked after a No does not depend on timing.
        form1->Recovery().WriteNow();
        // Two answers are needed: the file dialog picks the same file, then the question about
        // replacing it follows.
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
        // After a No the work is still unsaved; clearing the flag keeps the next pass from meeting
        // a save question it has no answer for.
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

    // A refused replacement counts as a save that did not happen, so closing stops too: the
    // window, the edit and the other program's bytes all stay.
    EXPECT_TRUE(form1->Widget()->isVisible());
    EXPECT_EQ(Captions(), NorthCaptions);
    EXPECT_EQ(form1->Edit.Modified, 1);
    EXPECT_EQ(ReadFile(file), "Version 2;\r\n\r\n");
}

TEST_F(Recovery, SavingOntoTheFileAgainAsksNothingWhenOnlyThisProgramWroteIt) {
    OpenAndEdit();
    responder.AnswerFile(file);
    Press(form1->Button2);
    // The first save changed the file on disk. The window must take that version as the known one,
    // or the second save would ask about its own write.
    Type("?");
    responder.AnswerFile(file);
    Press(form1->Button2);
    EXPECT_TRUE(responder.messages.empty());
    EXPECT_NE(ReadFile(file).find("Beta;!?"), std::string::npos);
}

TEST_F(Recovery, BackInTheProgramAFileChangedOnDiskIsOfferedAgainOnce) {
    // Opened without an edit, because unsaved changes would suppress the offer to reload.
    file = Fixture("north.tng");
    Open(file);
    ChangeOnDisk("Version 2;\r\n\r\nNewThing Theirs;\r\n\r\n");
    responder.AnswerMessage(mbYes);

    // Emitting the signal stands for switching back to the program. The first activation reloads
    // the file, and the second finds a version already asked about.
    for (int activation = 0; activation < 2; ++activation)
        emit qApp->applicationStateChanged(Qt::ApplicationActive);

    ASSERT_EQ(responder.messages.size(), 1u) << "once for each version of the file";
    ExpectQuestion(responder.messages[0],
                   std::regex("north\\.tng has changed on disk\\. Reload it\\?"), mbYes);
    EXPECT_EQ(Captions(), std::vector<std::string>{"NewThing Theirs"});

    // With unsaved changes the document stays as it is, unasked.
    ClickCaption(0);
    Type("!");
    // This is a new version again, so the silence that follows is due to the unsaved "!" and not
    // to the file being known.
    ChangeOnDisk("Version 2;\r\n\r\n");
    responder.Reset();
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(responder.messages.empty());
}

TEST_F(Recovery, OpeningAFileWhoseWorkAnEndedProcessLeftOffersIt) {
    for (TMsgDlgBtn answer : {mbNo, mbYes}) {
        file = Fixture("north.tng");
        const std::string onDisk = ReadFile(file);
        // The process id belongs to a process that is gone, so the copy counts as left behind and
        // not as in use.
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
            // Restored work counts as unsaved, since the file on disk still has the old content;
            // this is what makes closing ask.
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
        // The read is made from the file on disk, so after a Yes its content must not win over the
        // copy. The window gets only a pointer, and the object has to live until OpenFile returns.
        EarlyRead read(file, std::nullopt);
        form1->ReadAhead(&read);

        // Called directly with the path, as no file dialog is involved.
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
        // The restored document is still modified; without this, a further open would first ask
        // about saving.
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
    // _exit ends the child without running the exit handlers and destructors it inherited from the
    // test program.
    if (child == 0) ::_exit(0);
    // Waiting with WNOWAIT returns once the child has ended but leaves it unreaped, so its id
    // stays taken until the waitpid at the end of the test.
    siginfo_t ended{};
    ::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT);  // a zombie now
    // A zombie still has its id and start time, so both match the record. Only its state tells
    // that it has ended; a check for mere existence would take the work as still in use.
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

    // No path is given: the file to open comes from the copy's record, and the caption then shows
    // that file's name, not the copy's.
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
        // The parent process is running during the test and so can play the other window; its real
        // start time is needed for the copy to count as that process's.
        const long other = static_cast<long>(::getppid());
        LeaveCopy(other, ProcessStart(other));
        // Written second, so the work left behind is the newest copy.
        LeaveCopy(EndedProcess());
        responder.AnswerMessage(answer);
        // Yes to opening leads on to the restore question, which needs its own answer; after No
        // nothing more is asked.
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
        // Copies of this pass would otherwise be found by the next one and change its questions
        // and counts.
        for (const RecoveryCopy& copy : Copies()) RemoveRecoveryCopy(copy.stem);
        form1->Edit.Modified = 0;
        responder.Reset();
    }
}

TEST_F(Recovery, AFileWithUnsavedWorkInAnotherRunningWindowAsksFirst) {
    // No comes first, while the window is still empty, so an empty list afterwards shows that
    // nothing was opened.
    for (TMsgDlgBtn answer : {mbNo, mbYes}) {
        file = Fixture("north.tng");
        const long other = static_cast<long>(::getppid());
        const RecoveryCopy copy = LeaveCopy(other, ProcessStart(other));
        responder.AnswerMessage(answer);

        Open(file);

        // A single message also shows that, after a Yes, the running window's work is not offered
        // for restoring.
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return Copies().size() == 1; }, 2000));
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
        2000))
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
    form1->Recovery().WriteNow();

    Type("?");
    form1->Recovery().WriteNow();

    ASSERT_EQ(responder.messages.size(), 1u) << "said once";
    EXPECT_NE(responder.messages[0].text.find("recovery"), std::string::npos)
        << responder.messages[0].text;
    EXPECT_EQ(Captions(), NorthCaptions);
    EXPECT_EQ(form1->Edit.Modified, 1);
}

// After a restart of the machine, or in a sandbox that numbers its processes afresh, the
// process that left the work may have had this process's id.
TEST_F(Recovery, WorkLeftByAnEndedProcessThatHadThisProcesssIdIsOffered) {
    file = Fixture("north.tng");
    // Same id, but a start time one higher: the pair names a different process. Comparing ids
    // alone would take the copy for this window's own and never offer it.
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
    // A new stem makes this a second copy, apart from the one the window keeps for its edit. The
    // record is left unchanged, so it names this process and this file.
    const std::string kept = NewRecoveryStem();
    WriteRecoveryCopy(kept, OwnRecord(RecoveryPathOf(file), *IdentityOf(file)), LeftBytes.size(),
                      [](FileSink& sink) { sink.write(LeftBytes); });
    responder.AnswerFile(file);

    Press(form1->Button2);

    // Both kinds have to be gone: the window's own copy and the one kept under the other stem.
    EXPECT_TRUE(Copies().empty());
}

std::string ShownTime(std::time_t time) {
    std::tm local{};
    ::localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// Two windows killed with unsaved work on one file: each copy is offered, newest first with its
// time, and only an answered one goes.
TEST_F(Recovery, EveryCopyLeftForAFileIsOfferedInTurnNewestFirst) {
    const std::string older = "Version 2;\r\n\r\nNewThing Older;\r\n\r\n";
    const std::string newer = "Version 2;\r\n\r\nNewThing Newer;\r\n\r\n";
    const struct {
        std::vector<TMsgDlgBtn> answers;
        std::string restored;    // the caption restored, none after No to both
        std::size_t copiesLeft;  // this window's own included
    } cases[] = {{{mbYes}, "NewThing Newer", 2},
                 {{mbNo, mbYes}, "NewThing Older", 1},
                 {{mbNo, mbNo}, "", 0}};
    for (const auto& answered : cases) {
        file = Fixture("north.tng");
        const std::time_t now = std::time(nullptr);
        const RecoveryCopy old = LeaveCopy(EndedProcess(), 0, older);
        const struct timespec times[2] = {{now - 7200, 0}, {now - 7200, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, old.copyPath.c_str(), times, 0), 0);
        LeaveCopy(EndedProcess(), 0, newer);
        for (TMsgDlgBtn answer : answered.answers) responder.AnswerMessage(answer);

        Open(file);

        ASSERT_EQ(responder.messages.size(), answered.answers.size());
        for (std::size_t i = 0; i < responder.messages.size(); ++i) {
            const std::string time = ShownTime(i == 0 ? now : now - 7200);
            EXPECT_NE(responder.messages[i].text.find("(" + time + ")"), std::string::npos)
                << responder.messages[i].text;
        }
        if (answered.restored.empty())
            EXPECT_EQ(Captions(), NorthCaptions);
        else
            EXPECT_EQ(Captions(), std::vector<std::string>{answered.restored});
        EXPECT_EQ(Copies().size(), answered.copiesLeft);
        for (const RecoveryCopy& copy : Copies()) RemoveRecoveryCopy(copy.stem);
        form1->Edit.Modified = 0;
        responder.Reset();
    }
}

TEST_F(Recovery, RestoredWorkWithoutAnyEntryIsUnsavedWork) {
    file = Fixture("north.tng");
    LeaveCopy(EndedProcess(), 0, "Version 2;\r\n\r\n");
    responder.AnswerMessage(mbYes);

    Open(file);

    EXPECT_TRUE(Captions().empty());
    EXPECT_EQ(form1->Edit.Modified, 1);
    EXPECT_TRUE(form1->Button2->Enabled()) << "it can be saved";
    responder.Reset();
    responder.AnswerMessage(mbCancel);
    CloseWindow();
    EXPECT_EQ(responder.messages.size(), 1u) << "closing asks the save question";
}

TEST_F(Recovery, TheFolderAndEveryFileInItAreTheUsersAlone) {
    ::umask(022);
    OpenAndEdit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Copies().size() == 1; }, 2000));
    struct stat info {};
    ASSERT_EQ(::stat(StateFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    for (const auto& item : std::filesystem::directory_iterator(StateFolder())) {
        ASSERT_EQ(::stat(item.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << item.path();
    }
}

TEST_F(Recovery, AFolderOthersCouldReachIsNotUsedAndTheWindowSaysSoOnce) {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const struct {
        const char* how;
        mode_t mode;
        uid_t owner;
    } folders[] = {{"writable by all", 0777, ::geteuid()},
                   {"writable by its group", 0770, ::geteuid()},
                   {"another user's", 0700, nobody->pw_uid}};
    for (const auto& planted : folders) {
        std::filesystem::remove_all(StateFolder());
        ASSERT_EQ(::mkdir(StateFolder().c_str(), 0700), 0);
        ASSERT_EQ(::chmod(StateFolder().c_str(), planted.mode), 0);
        ASSERT_EQ(::chown(StateFolder().c_str(), planted.owner, static_cast<gid_t>(-1)), 0);

        OpenAndEdit();
        form1->Recovery().WriteNow();
        Type("?");
        form1->Recovery().WriteNow();

        ASSERT_EQ(responder.messages.size(), 1u) << planted.how;
        EXPECT_NE(responder.messages[0].text.find("recovery"), std::string::npos)
            << responder.messages[0].text;
        EXPECT_TRUE(std::filesystem::is_empty(StateFolder())) << planted.how;
        form1->Edit.Modified = 0;
        responder.Reset();
        // A new window says it again.
        form1 = std::make_unique<TForm1>();
        Form1 = form1.get();
        Application->SetMainForm(form1.get());
        form1->Show();
    }
}

TEST_F(Recovery, WorkKeptByTngtoolIsOfferedAsTngtoolsOwn) {
    file = Fixture("north.tng");
    LeaveCopy(EndedProcess(), 0, LeftBytes, "tngtool");
    responder.AnswerMessage(mbYes);

    Open(file);

    ASSERT_EQ(responder.messages.size(), 1u);
    ExpectQuestion(responder.messages[0],
                   std::regex("tngtool stopped while writing north\\.tng "
                              "\\(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d\\).*"),
                   mbYes);
    EXPECT_EQ(Entries[1], "NewThing AICreature;\r\nAlpha 4;\r\nBeta;\r\nLeft unsaved;");
}

// Started through a link of another name, the program's records still name it.
TEST_F(Recovery, ARecordNamesTheProgramByItsExecutableNotByTheNameItWasStartedBy) {
    char* started = program_invocation_short_name;
    char link[] = "qm";
    program_invocation_short_name = link;
    const RecoveryRecord record = OwnRecord("/x.tng", FileIdentity{});
    program_invocation_short_name = started;
    EXPECT_EQ(record.program, std::filesystem::canonical("/proc/self/exe").filename().string());
}

// The process that wrote the record still runs, but another program (it replaced itself): the
// window is gone, and its work is left behind.
TEST_F(Recovery, AWriterWhoseProcessNowRunsAnotherProgramLeftItsWork) {
    file = Fixture("north.tng");
    const long other = static_cast<long>(::getppid());
    RecoveryRecord record = OwnRecord(RecoveryPathOf(file), *IdentityOf(file));
    record.pid = other;
    record.processStart = ProcessStart(other);
    record.program = "quillmere";
    ASSERT_NE(ExecutableOf(other), record.executable) << "the test's own program file";
    WriteRecoveryCopy(NewRecoveryStem(), record, LeftBytes.size(),
                      [](FileSink& sink) { sink.write(LeftBytes); });
    responder.AnswerMessage(mbYes);

    Open(file);

    ASSERT_EQ(responder.messages.size(), 1u);
    ExpectQuestion(responder.messages[0], RestoreText, mbYes);
}

TEST_F(Recovery, ACopyGoneWhileItsQuestionIsUpLeavesTheWindowAsItWas) {
    Open(Fixture("wide.tng"));
    const std::vector<std::string> before = Captions();
    file = Fixture("north.tng");
    const RecoveryCopy copy = LeaveCopy(EndedProcess());
    responder.whileAsked = [&](const MessageQuestion&) { RemoveRecoveryCopy(copy.stem); };
    responder.AnswerMessage(mbYes);

    Open(file);

    ASSERT_EQ(responder.messages.size(), 2u);
    EXPECT_EQ(responder.messages[1].text,
              "The recovery copy of the changes to north.tng is no longer there.");
    EXPECT_EQ(responder.messages[1].caption, "Quillmere by Ozzerin");
    EXPECT_EQ(Captions(), before);
    EXPECT_EQ(form1->Caption(), "Quillmere by Ozzerin (wide.tng)");
}

// A FIFO, a huge record and a link to an endless device, planted in the folder: listing neither
// blocks nor reads them.
TEST_F(Recovery, PlantedRecordsAreNeitherWaitedOnNorRead) {
    ASSERT_EQ(::mkdir(StateFolder().c_str(), 0700), 0);
    const std::string planted = StateFolder() + "/planted-";
    ASSERT_EQ(::mkfifo((planted + "fifo.record").c_str(), 0600), 0);
    {
        const int huge = ::open((planted + "huge.record").c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(huge, 0);
        ASSERT_EQ(::ftruncate(huge, off_t{1} << 30), 0);  // 1 GB, sparse
        ::close(huge);
    }
    ASSERT_EQ(::symlink("/dev/zero", (planted + "zero.record").c_str()), 0);
    const ChildEnd end = RunInChild(
        [] {
            const rlimit memory{256 << 20, 256 << 20};
            ::setrlimit(RLIMIT_AS, &memory);
            return ListRecoveryCopies().empty() ? 0 : 1;
        },
        5);
    EXPECT_EQ(end.signal, 0) << "blocked";
    EXPECT_EQ(end.exitStatus, 0);
}

// A record that cannot be read is said once, and goes with its copy a week after it was written.
TEST_F(Recovery, AnUnreadableRecordIsSaidOnceAndRemovedAfterAWeek) {
    ASSERT_EQ(::mkdir(StateFolder().c_str(), 0700), 0);
    WriteFile(StateFolder() + "/1-fresh.record", "garbage");
    WriteFile(StateFolder() + "/1-fresh.tng", LeftBytes);
    WriteFile(StateFolder() + "/2-stale.record", "garbage");
    WriteFile(StateFolder() + "/2-stale.tng", LeftBytes);
    const std::time_t old = std::time(nullptr) - 8 * 24 * 3600;
    const struct timespec times[2] = {{old, 0}, {old, 0}};
    for (const char* name : {"/2-stale.record", "/2-stale.tng"})
        ASSERT_EQ(::utimensat(AT_FDCWD, (StateFolder() + name).c_str(), times, 0), 0);
    file = Fixture("north.tng");

    Open(file);
    Open(file);

    ASSERT_EQ(responder.messages.size(), 1u) << "said once";
    EXPECT_NE(responder.messages[0].text.find("1-fresh.record"), std::string::npos)
        << responder.messages[0].text;
    EXPECT_EQ(Captions(), NorthCaptions);
    EXPECT_TRUE(std::filesystem::exists(StateFolder() + "/1-fresh.tng"));
    EXPECT_FALSE(std::filesystem::exists(StateFolder() + "/2-stale.record"));
    EXPECT_FALSE(std::filesystem::exists(StateFolder() + "/2-stale.tng"));
}

// A thing file of about `size` bytes: one section of things of a few lines each.
std::string LargeThingFile(std::size_t size) {
    std::string bytes = "Version 2;\r\n\r\nXXXSectionStart North;\r\n\r\n";
    for (int thing = 0; bytes.size() < size; ++thing)
        bytes += "NewThing Object;\r\nUID " + std::to_string(thing) +
                 ";\r\nScriptName \"Thing\";\r\nEndThing;\r\n\r\n";
    return bytes + "XXXSectionEnd;\r\n\r\n";
}

// Typing into a large file keeps only the edits, which restore the document as it was.
TEST_F(Recovery, TheRecoveryDataOfAFewKeysIsTheKeysNotTheDocument) {
    file = TempPath("large.tng");
    WriteFile(file, LargeThingFile(4 << 20));
    Open(file);
    ClickCaption(2);
    for (const char* key : {"a", "b", "c"}) {
        Type(key);
        QTest::qWait(300);
    }
    form1->Recovery().WriteNow();
    std::uintmax_t kept = 0;
    for (const auto& item : std::filesystem::directory_iterator(StateFolder()))
        kept += item.file_size();
    EXPECT_LT(kept, 16u << 10);
    const std::string expected = ThingFileBytes(Entries, form1->Captions());

    LeaveOwnDataAsKilled();
    responder.AnswerMessage(mbNo);  // the save question
    responder.AnswerFile(file);
    responder.AnswerMessage(mbYes);  // restore
    Press(form1->Button1);

    ASSERT_EQ(responder.messages.size(), 2u);
    EXPECT_EQ(ThingFileBytes(Entries, form1->Captions()), expected);
    EXPECT_EQ(form1->Edit.Modified, 1);
}

// A journal cut off or damaged restores the work as its whole edits leave it, and says so; one
// whose file changed, or whose start is damaged, restores nothing and asks to delete it.
TEST_F(Recovery, ADamagedOrStaleJournalNeverRestoresAWrongDocument) {
    const std::string theirs = "Version 2;\r\n\r\nNewThing Theirs;\r\n\r\n";
    const struct {
        const char* how;
        std::function<void(const std::string& journal)> harm;
        TMsgDlgBtn answer;
        std::regex question;
        std::string entry2;  // what entry 2 holds after; none: the file as on disk
        std::size_t copiesLeft;
    } cases[] = {
        {"cut in its last edit",
         [](const std::string& journal) {
             std::filesystem::resize_file(journal, std::filesystem::file_size(journal) - 3);
         },
         mbYes, RestoreText, "NewThing Object;\r\nBeta;!", 1},
        {"a byte of its last edit changed",
         [](const std::string& journal) {
             std::string bytes = ReadFile(journal);
             bytes[bytes.size() - 2] = 'X';
             WriteFile(journal, bytes);
         },
         mbYes, RestoreText, "NewThing Object;\r\nBeta;!", 1},
        {"its file changed on disk", [&](const std::string&) { ChangeOnDisk(theirs); }, mbNo,
         std::regex("Quillmere stopped before the changes to north\\.tng were saved \\(.*\\), but "
                    "north\\.tng has changed on disk since, so they cannot be restored\\. Delete "
                    "them\\?"),
         "", 1},
        {"its heading damaged",
         [](const std::string& journal) {
             std::string bytes = ReadFile(journal);
             bytes[0] = 'X';
             WriteFile(journal, bytes);
         },
         mbYes,
         std::regex("Quillmere stopped before the changes to north\\.tng were saved \\(.*\\), but "
                    "they cannot be read, so they cannot be restored\\. Delete them\\?"),
         "", 0},
    };
    for (const auto& harmed : cases) {
        OpenAndEdit();
        form1->Recovery().WriteNow();
        Type("?");
        form1->Recovery().WriteNow();
        LeaveOwnDataAsKilled();
        harmed.harm(Copies().front().journalPath);
        form1->Edit.Modified = 0;
        responder.AnswerFile(file);
        responder.AnswerMessage(harmed.answer);

        Press(form1->Button1);

        ASSERT_GE(responder.messages.size(), 1u) << harmed.how;
        EXPECT_TRUE(std::regex_match(responder.messages[0].text, harmed.question))
            << harmed.how << ": " << responder.messages[0].text;
        if (harmed.entry2.empty()) {
            EXPECT_EQ(responder.messages.size(), 1u) << harmed.how;
            EXPECT_EQ(Entries.size(), harmed.copiesLeft == 1 ? 1u : 4u) << harmed.how;
        } else {
            ASSERT_EQ(responder.messages.size(), 2u) << harmed.how;
            EXPECT_EQ(responder.messages[1].text,
                      "The last changes to north.tng could not be read; the work is restored as "
                      "it was before them.");
            ASSERT_EQ(Entries.size(), 4u);
            EXPECT_EQ(Entries[2], harmed.entry2) << harmed.how;
            EXPECT_EQ(form1->Edit.Modified, 1);
        }
        EXPECT_EQ(Copies().size(), harmed.copiesLeft) << harmed.how;
        for (const RecoveryCopy& copy : Copies()) RemoveRecoveryCopy(copy.stem);
        form1->Edit.Modified = 0;
        responder.Reset();
    }
}

// The journal builds on the file while it stays as read, and is written anew, whole, once the
// file changed on disk or the edits outgrew the document; what it restores is the document.
TEST_F(Recovery, AJournalIsWrittenWholeOnceItsFileChangesOrItOutgrowsTheDocument) {
    const struct {
        const char* how;
        std::function<void()> change;
    } cases[] = {
        {"the file changed on disk", [&] { ChangeOnDisk("Version 2;\r\n\r\n"); }},
        {"edits outgrew the document",
         [&] {
             for (int key = 0; key < 150; ++key) {
                 Type("x");
                 form1->Recovery().WriteNow();
             }
         }},
    };
    for (const auto& changed : cases) {
        OpenAndEdit();
        form1->Recovery().WriteNow();
        ASSERT_TRUE(Journal::BaseFile(ReadFile(Copies().front().journalPath))) << changed.how;
        changed.change();
        Type("?");
        form1->Recovery().WriteNow();

        const std::string journal = ReadFile(Copies().front().journalPath);
        EXPECT_FALSE(Journal::BaseFile(journal)) << changed.how;
        EXPECT_LT(journal.size(), 2 * ThingFileBytes(Entries, form1->Captions()).size() + 4096)
            << changed.how;
        EXPECT_EQ(RestoredBytes(Copies().front()), ThingFileBytes(Entries, form1->Captions()))
            << changed.how;
        form1->Edit.Modified = 0;
    }
    // Changed on disk before the first edit was written: the first write is whole too.
    file = Fixture("north.tng");
    Open(file);
    ChangeOnDisk("Version 2;\r\n\r\n");
    ClickCaption(2);
    Type("!");
    form1->Recovery().WriteNow();
    EXPECT_FALSE(Journal::BaseFile(ReadFile(Copies().front().journalPath)));
    EXPECT_EQ(RestoredBytes(Copies().front()), ThingFileBytes(Entries, form1->Captions()));
}

// Splices anywhere in an entry, whole texts replaced and emptied among them: the journal keeps
// each, and replays to the texts they made.
TEST_F(Recovery, EditsAnywhereInAnEntryAreRestoredAsMade) {
    file = Fixture("north.tng");
    EntryList entries;
    VectorCaptionList captions;
    LoadThingFile(file, entries, captions);
    int modified = 1;
    DocumentRecovery recovery(entries, captions, modified);
    recovery.SetFile(file, IdentityOf(file));
    recovery.FileRead();
    struct Splice {
        std::size_t from;
        std::size_t removed;
        const char* inserted;
    };
    // From "NewThing Object;\r\nBeta;".
    const Splice splices[] = {{23, 0, "!"},     // at the end
                              {18, 0, "!"},     // in the middle
                              {20, 1, ""},      // a byte gone
                              {23, 1, ""},      // at the end
                              {0, 23, "xxx"},   // all of it
                              {0, 3, "xx"},     // the same bytes on both sides
                              {0, 2, ""},       // emptied
                              {0, 0, "NewThing Again;"}};  // from empty
    for (const Splice& splice : splices) {
        entries[2].Replace(splice.from, splice.from + splice.removed, splice.inserted);
        recovery.EntryEdited(2, splice.from, splice.removed, splice.inserted);
        recovery.WriteNow();
        ASSERT_EQ(Copies().size(), 1u);
        EXPECT_EQ(ReadRestoredWork(Copies().front()).entries, entries) << splice.inserted;
    }
    recovery.Discard();
}

}  // namespace
