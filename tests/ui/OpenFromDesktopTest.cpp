// Opening a file from outside the window: the file named at start, and a file dropped on it.
#include <QTest>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <thread>

#include "document/ThingFile.h"
#include "document/Unit3.h"
#include "platform/TApplication.h"
#include "tests/platform/GuiTestHelpers.h"
#include "tests/support/TempDir.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/EarlyRead.h"
#include "ui/StartArguments.h"

using namespace Quillmere;

namespace {

// Each row is a command line and what must be read from it. A relative name is joined to the
// current folder, and after "--" even "--help" is a file name. A wrong option wins over a later
// "--help", while a file before "--help" does not stop the help.
TEST(StartArguments, NothingOrOneFileHelpVersionAndQtsOptions) {
    using Action = StartArguments::Action;
    const std::string here = std::filesystem::current_path().string();
    const struct {
        std::vector<std::string> arguments;
        Action action;
        std::optional<std::string> file;
        // The default lets the rows that do not place the window leave this out.
        bool displayGiven = false;
    } cases[] = {
        {{}, Action::Edit, std::nullopt},
        {{"/maps/north.tng"}, Action::Edit, "/maps/north.tng"},
        {{"north.tng"}, Action::Edit, here + "/north.tng"},
        {{"--", "-odd.tng"}, Action::Edit, here + "/-odd.tng"},
        {{"--"}, Action::Edit, std::nullopt},
        {{"a.tng", "b.tng"}, Action::WrongCall, std::nullopt},
        {{"-x"}, Action::WrongCall, std::nullopt},
        {{"--help"}, Action::Help, std::nullopt},
        {{"a.tng", "--help"}, Action::Help, std::nullopt},
        {{"--version"}, Action::Version, std::nullopt},
        {{"--", "--help"}, Action::Edit, here + "/--help"},
        {{"-x", "--help"}, Action::WrongCall, std::nullopt},
        {{"-"}, Action::WrongCall, std::nullopt},
        {{"a.tng", "--"}, Action::Edit, here + "/a.tng"},
        {{"a.tng", "-x"}, Action::WrongCall, std::nullopt},
        {{"--", "a.tng", "b.tng"}, Action::WrongCall, std::nullopt},
        {{""}, Action::WrongCall, std::nullopt},
        // Qt's options, taken by Qt wherever they stand; -platform and -display place the window.
        {{"-platform", "offscreen", "a.tng"}, Action::Edit, here + "/a.tng", true},
        {{"a.tng", "--display", ":1"}, Action::Edit, here + "/a.tng", true},
        {{"-style", "fusion", "--reverse", "-style=fusion", "a.tng"},
         Action::Edit,
         here + "/a.tng"},
        {{"--", "-stylesheet", "x.qss", "-odd.tng"}, Action::Edit, here + "/-odd.tng"},
        {{"-platform", "offscreen", "-x"}, Action::WrongCall, std::nullopt},
        {{"a.tng", "-style"}, Action::WrongCall, std::nullopt},
    };
    for (const auto& c : cases) {
        const StartArguments start = ReadStartArguments(c.arguments);
        EXPECT_EQ(start.action, c.action) << testing::PrintToString(c.arguments);
        EXPECT_EQ(start.file, c.file) << testing::PrintToString(c.arguments);
        // Rows for the other actions do not state this value, even where they pass -platform, so
        // it is compared only when a file is to be edited.
        if (c.action == Action::Edit) {
            EXPECT_EQ(start.displayGiven, c.displayGiven) << testing::PrintToString(c.arguments);
        }
    }
}

// A line number may come after the file's last colon or as a separate "+" argument before or after
// the file, but only once and only together with a file.
TEST(StartArguments, ALineAsFileColonLineOrPlusLine) {
    using Action = StartArguments::Action;
    const std::string here = std::filesystem::current_path().string();
    TempDir folder;
    const std::string colonNamed = folder.file("odd.tng:7");  // a file whose name ends in :7
    TempDir::Write(colonNamed, "");
    const struct {
        std::vector<std::string> arguments;
        Action action;
        std::optional<std::string> file;
        std::optional<std::uint64_t> line;
    } cases[] = {
        {{"north.tng:12"}, Action::Edit, here + "/north.tng", 12},
        {{"+12", "north.tng"}, Action::Edit, here + "/north.tng", 12},
        {{"north.tng", "+012"}, Action::Edit, here + "/north.tng", 12},
        {{"north.tng:0"}, Action::Edit, here + "/north.tng", 0},
        {{"n.tng:99999999999999999999999"}, Action::Edit, here + "/n.tng", UINT64_MAX},
        {{colonNamed}, Action::Edit, colonNamed, std::nullopt},
        {{colonNamed + ":3"}, Action::Edit, colonNamed, 3},
        {{"+2", colonNamed}, Action::Edit, colonNamed, 2},
        {{"--", "+12"}, Action::Edit, here + "/+12", std::nullopt},
        {{"--", "-odd.tng:3"}, Action::Edit, here + "/-odd.tng", 3},
        {{"north.tng:x"}, Action::WrongCall, std::nullopt, std::nullopt},
        {{"north.tng:"}, Action::WrongCall, std::nullopt, std::nullopt},
        {{"north.tng:-1"}, Action::WrongCall, std::nullopt, std::nullopt},
        {{":12"}, Action::WrongCall, std::nullopt, std::nullopt},
        {{"+x", "north.tng"}, Action::WrongCall, std::nullopt, std::nullopt},
        {{"+", "north.tng"}, Action::WrongCall, std::nullopt, std::nullopt},
        {{"+12"}, Action::WrongCall, std::nullopt, std::nullopt},
        {{"+1", "+2", "north.tng"}, Action::WrongCall, std::nullopt, std::nullopt},
        {{"+1", "north.tng:2"}, Action::WrongCall, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const StartArguments start = ReadStartArguments(c.arguments);
        EXPECT_EQ(start.action, c.action) << testing::PrintToString(c.arguments);
        EXPECT_EQ(start.file, c.file) << testing::PrintToString(c.arguments);
        EXPECT_EQ(start.line, c.line) << testing::PrintToString(c.arguments);
    }
}

// As the program starts with a file: the window is up, the file opens from the message loop.
class StartWithFile : public MainWindow {
  protected:
    void OpenAtStart(const std::string& path, std::optional<std::uint64_t> line = std::nullopt) {
        // The lambda holds copies of the path and the line, because it runs later from the message
        // loop.
        Application->QueueHandler([this, path, line] { form1->OpenFile(path, line); });
        // Runs the queued handler, so the file is open, or its error has been answered, when this
        // returns.
        QApplication::processEvents();
    }
};

TEST_F(StartWithFile, OpensItAsIfChosenInTheOpenDialog) {
    const std::string north = Fixture("north.tng");
    OpenAtStart(north);
    EXPECT_EQ(Captions(), NorthCaptions);
    EXPECT_EQ(Entries, NorthEntries());
    EXPECT_EQ(form1->ListBox1->Hint(), "4 elements in the list");
    EXPECT_TRUE(form1->Button2->Enabled());
    EXPECT_FALSE(form1->Memo1->ReadOnly());
    EXPECT_EQ(form1->Caption(), "Quillmere by Ozzerin (north.tng)");
    EXPECT_TRUE(responder.log.empty()) << "no dialog, no question";

    // This is the first dialog of the test. The start opened its file without one, so a single
    // request is recorded, and it begins at the file from the start.
    Open(Fixture("wide.tng"));
    ASSERT_EQ(responder.files.size(), 1u);
    EXPECT_EQ(responder.files[0].initialPath, north) << "the open dialog starts at that file";
}

TEST_F(StartWithFile, AtALineShowsItsEntryAsAClickWouldWithTheCursorAtTheLine) {
    const struct {
        std::uint64_t line;
        int caption;  // -1: none selected
        std::size_t cursor;
        bool readOnly;
    } cases[] = {{5, 1, 22, false}, {4, 1, 0, false},   {7, 1, 37, false},
                 {3, 0, 0, true},   {10, 3, 0, true},   {0, -1, 0, false},
                 {1, -1, 0, false}, {11, -1, 0, false}, {UINT64_MAX, -1, 0, false}};
    for (const auto& c : cases) {
        form1->Edit.EntrySnapshot = 0;
        OpenAtStart(Fixture("north.tng"), c.line);
        EXPECT_EQ(Captions(), NorthCaptions) << c.line;
        EXPECT_EQ(form1->ListBox1->ItemIndex(), c.caption) << c.line;
        EXPECT_EQ(form1->Memo1->ReadOnly(), c.readOnly) << c.line;
        TextPane* pane = form1->Memo1->Editor();
        EXPECT_EQ(pane->CursorPosition(), c.cursor) << c.line;
        EXPECT_EQ(pane->AnchorPosition(), c.cursor) << c.line;
        if (c.caption < 0) {
            EXPECT_EQ(form1->Memo1->Text(), "") << c.line;
            continue;
        }
        EXPECT_EQ(form1->Memo1->Text(), NorthEntries()[c.caption]) << c.line;
        EXPECT_EQ(form1->Edit.EntrySnapshot,
                  Entries[static_cast<std::size_t>(c.caption)].Revision())
            << "as a click";
        EXPECT_TRUE(form1->Memo1->Shows(Entries[static_cast<std::size_t>(c.caption)]));
        EXPECT_TRUE(form1->Memo1->Focused()) << c.line;
    }
    EXPECT_TRUE(responder.log.empty());
    QTest::keyClicks(form1->Memo1->Editor(), "x");  // what is typed goes to the line
    EXPECT_EQ(Entries[3], NorthEntries()[3]) << "a section marker takes no typing";
    OpenAtStart(Fixture("north.tng"), 6);
    QTest::keyClicks(form1->Memo1->Editor(), "Gamma ");
    EXPECT_EQ(Entries[1], "NewThing AICreature;\r\nAlpha 4;\r\nGamma Beta;");
    EXPECT_EQ(form1->Edit.Modified, 1);
}

TEST_F(StartWithFile, AtALineFarDownALongEntryScrollsItIntoView) {
    std::string bytes = "Version 2;\r\n\r\nNewThing Object;\r\n";
    for (int i = 0; i < 5000; ++i) bytes += "Line " + std::to_string(i) + ";\r\n";
    const std::string path = TempPath("long.tng");
    WriteFile(path, bytes);
    OpenAtStart(path, 3 + 1 + 3000);  // "Line 3000;"
    TextPane* pane = form1->Memo1->Editor();
    ASSERT_EQ(pane->Text().LineOf(pane->CursorPosition()), 3001u);
    EXPECT_EQ(pane->ShownLine(3001), "Line 3000;");
    // A right cursor position is not enough: the pane must also have scrolled there.
    EXPECT_TRUE(pane->viewport()->rect().contains(pane->CursorRect()));
}

TEST_F(StartWithFile, AMissingFileShowsTheErrorOverTheEmptyWindow) {
    OpenAtStart(TempPath("missing.tng"));
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, "Fichier introuvable.");
    EXPECT_EQ(responder.messages[0].caption, "Quillmere by Ozzerin");
    EXPECT_EQ(responder.messages[0].icon, MessageIcon::Stop);
    EXPECT_TRUE(form1->Visible());
    EXPECT_TRUE(Captions().empty());
    // A failed open leaves nothing to save or to edit, so the save button is off, the pane is
    // read-only and the title names no file.
    EXPECT_FALSE(form1->Button2->Enabled());
    EXPECT_TRUE(form1->Memo1->ReadOnly());
    EXPECT_EQ(form1->Caption(), "Quillmere by Ozzerin");
}

// The file named at start, read while the window is built: taken over as a read of the file
// would give it, and only while the file is what was read.
TEST(EarlyRead, GivesWhatAReadOfTheUnchangedFileGivesOnce) {
    TempDir folder;
    const std::string path = folder.file("north.tng");
    TempDir::Write(path,
                   "Version 2;\r\n\r\nXXXSectionStart North;\r\n\r\nNewThing A;\r\nAlpha;\r\n"
                   "\r\nNewThing B;\r\n\r\nXXXSectionEnd;\r\n");
    for (const std::optional<std::uint64_t> line : {std::optional<std::uint64_t>{}, {6}, {0}}) {
        EntryList entries;
        VectorCaptionList captions;
        std::optional<LineInEntry> at;
        // The ordinary load sets the yardstick, with the variant that also finds the place when a
        // line is asked for.
        if (line) {
            at = LoadThingFileAt(path, entries, captions, *line);
        } else {
            LoadThingFile(path, entries, captions);
        }
        EarlyRead read(path, line);
        std::optional<EarlyRead::Result> taken = read.Take(path, line, IdentityOf(path));
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->entries, entries);
        EXPECT_EQ(taken->captions, captions.items());
        // Whether a place was found must agree as well; the places themselves can be compared only
        // when both exist.
        EXPECT_EQ(taken->at.has_value(), at.has_value());
        if (at && taken->at) {
            EXPECT_EQ(taken->at->entry, at->entry);
            EXPECT_EQ(taken->at->offset, at->offset);
        }
        // Path, line and identity are the same as before, so this refusal can only come from the
        // result having been handed out already.
        EXPECT_FALSE(read.Take(path, line, IdentityOf(path))) << "once";
    }

    FileIdentity changed = *IdentityOf(path);
    // A single nanosecond of difference in the modification time is enough to make it another
    // state of the file.
    ++changed.mtimeNanoseconds;
    // Each row differs from the read in one point only: the path, the line, the identity now, or
    // there being no identity because the file is gone.
    const struct {
        const char* what;
        std::string path;
        std::optional<std::uint64_t> line;
        std::optional<FileIdentity> now;
    } refused[] = {
        {"another file", folder.file("south.tng"), std::nullopt, IdentityOf(path)},
        {"another line", path, 3, IdentityOf(path)},
        {"the file changed", path, std::nullopt, changed},
        {"the file gone", path, std::nullopt, std::nullopt},
    };
    for (const auto& c : refused) {
        // A new read for each row, so that no refusal can be the result of an earlier Take.
        EarlyRead read(path, std::nullopt);
        EXPECT_FALSE(read.Take(c.path, c.line, c.now)) << c.what;
    }
    // The path and the line match here and an identity is passed, that of north.tng, but the file
    // could not be read, so there is no result to take.
    EarlyRead missing(folder.file("missing.tng"), std::nullopt);
    EXPECT_FALSE(missing.Take(folder.file("missing.tng"), std::nullopt, IdentityOf(path)));
}

TEST_F(StartWithFile, TheFileReadAheadIsShownAndAFileChangedSinceIsReadAfresh) {
    const std::string theirs = "Version 2;\r\n\r\nNewThing Theirs;\r\nWritten later;\r\n";
    for (const bool changeOnDisk : {false, true}) {
        const std::string north = Fixture("north.tng");
        EarlyRead read(north, std::nullopt);
        // The read has to be finished before the file changes, or it might pick up the new bytes
        // and the second round would prove nothing.
        read.Wait();
        if (changeOnDisk) {
            // The pause gives the write a later modification time than the one read, since a file
            // system may store times too coarsely to tell two quick writes apart.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            WriteFile(north, theirs);
        }
        // The form gets a pointer to a local object, which lives until the end of the round and so
        // outlasts the opening below.
        form1->ReadAhead(&read);
        OpenAtStart(north);
        EntryList entries;
        VectorCaptionList captions;
        // Reads the file as it is now. In the round with the change this is the later text, so a
        // stale result taken from the early read would differ.
        LoadThingFile(north, entries, captions);
        EXPECT_EQ(Captions(), captions.items()) << changeOnDisk;
        EXPECT_EQ(Entries, entries) << changeOnDisk;
        EXPECT_EQ(form1->ListBox1->Hint(), CountText(entries.size()));
        EXPECT_EQ(form1->Edit.Modified, 0);
        EXPECT_TRUE(responder.log.empty());
        if (!changeOnDisk) {
            EXPECT_EQ(Captions(), NorthCaptions);
        }
    }
}

class DropOnWindow : public MainWindow {
  protected:
    static QUrl Url(const std::string& path) {
        return QUrl::fromLocalFile(QString::fromStdString(path));
    }
    // Makes local file URLs of the paths and drops them on the target together, as one drag with
    // several files.
    DragResult Drop(QWidget* target, const std::vector<std::string>& paths) {
        QList<QUrl> urls;
        for (const std::string& path : paths) urls << Url(path);
        return DragFiles(target, urls, true);
    }
};

TEST_F(DropOnWindow, AThingFileOpensWhereverItIsDropped) {
    const std::string upper = TempPath("NORTH.TNG");
    WriteFile(upper, ReadFile(Fixture("north.tng")));
    // The pane and the list are widgets of their own inside the window, and a file dropped on them
    // must open there too and not end up as text in the pane. The last row shows that the ending
    // counts in capitals as well.
    const struct {
        const char* name;
        QWidget* target;
        std::string path;
    } cases[] = {
        {"on the window", form1->Widget(), Fixture("north.tng")},
        {"on the content pane", form1->Memo1->Editor()->viewport(), Fixture("north.tng")},
        {"on the list", form1->ListBox1->View()->viewport(), Fixture("north.tng")},
        {"in capitals", form1->Button1->Widget(), upper},
    };
    for (const auto& c : cases) {
        // Emptied by hand, since the rows open the same content and a drop that did nothing would
        // otherwise pass on the last one's captions.
        Entries.clear();
        form1->ListBox1->Items->Clear();
        const DragResult result = Drop(c.target, {c.path});
        EXPECT_TRUE(result.accepted) << c.name;
        EXPECT_EQ(result.action, Qt::CopyAction) << c.name;
        EXPECT_EQ(Captions(), NorthCaptions) << c.name;
        EXPECT_EQ(form1->Memo1->Text(), "") << c.name;
        // The title shows the name after the last slash, such as "NORTH.TNG".
        EXPECT_EQ(form1->Caption(),
                  "Quillmere by Ozzerin (" + c.path.substr(c.path.rfind('/') + 1) + ")")
            << c.name;
    }
    EXPECT_TRUE(responder.log.empty());
}

TEST_F(DropOnWindow, OtherFilesAndSeveralFilesAreRefused) {
    // The bytes are those of a real thing file, so the refusal rests on the name and not on the
    // content.
    const std::string text = TempPath("north.txt");
    WriteFile(text, ReadFile(Fixture("north.tng")));
    // In the second row each file would be accepted alone; it is the number of files that is
    // refused.
    const std::vector<std::string> refused[] = {{text},
                                                {Fixture("north.tng"), Fixture("wide.tng")}};
    for (const auto& paths : refused) {
        EXPECT_FALSE(Drop(form1->Widget(), paths).accepted) << testing::PrintToString(paths);
        EXPECT_FALSE(Drop(form1->Memo1->Editor()->viewport(), paths).accepted);
    }
    // Checked after both rows: no refused drop has opened a file or changed the title.
    EXPECT_TRUE(Captions().empty());
    EXPECT_EQ(form1->Caption(), "Quillmere by Ozzerin");
}

TEST_F(DropOnWindow, UnsavedChangesAreAskedAboutFirst) {
    const struct {
        TMsgDlgBtn answer;
        bool opens;
    } cases[] = {{mbCancel, false}, {mbNo, true}};
    for (const auto& c : cases) {
        form1->Edit.Modified = 0;
        Open(Fixture("north.tng"));
        ClickCaption(2);
        Type("!");
        ASSERT_EQ(form1->Edit.Modified, 1);
        const EntryList edited = Entries;
        responder.Reset();
        responder.AnswerMessage(c.answer);
        Drop(form1->Widget(), {Fixture("wide.tng")});
        ASSERT_EQ(responder.log, std::vector<std::string>{"message:Confirmation"});
        if (c.opens) {
            EXPECT_EQ(form1->Caption(), "Quillmere by Ozzerin (wide.tng)");
            EXPECT_EQ(form1->Edit.Modified, 0);
        } else {
            EXPECT_EQ(Entries, edited) << "Cancel keeps the document";
            EXPECT_EQ(form1->Caption(), "Quillmere by Ozzerin (north.tng)");
            EXPECT_EQ(form1->Edit.Modified, 1);
        }
    }
}

}  // namespace
