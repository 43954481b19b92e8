// Windows only: saving over files other programs hold open, names Windows forbids, names beyond
// the ANSI code page, the read-only attribute, and the recovery folder's writers.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "rtl/Errors.h"
#include "rtl/FileAccess.h"
#include "rtl/RecoveryStore.h"
#include "rtl/WindowsNames.h"
#include "tests/support/TempDir.h"

using namespace Quillmere;

namespace {

FileIdentity save(const std::string& path, const std::string& bytes) {
    return WriteFile(path, bytes.size(), [&](FileSink& sink) { sink.write(bytes); });
}

std::string read(const std::string& path) {
    std::string bytes;
    ReadFileInChunks(path, [&](std::string_view chunk) {
        bytes.append(chunk);
        return true;
    });
    return bytes;
}

std::string saveError(const std::string& path) {
    try {
        save(path, "new");
    } catch (const InOutError& error) {
        return error.what();
    }
    return "saved";
}

HANDLE holdOpen(const std::string& path, DWORD share) {
    return ::CreateFileW(WideOf(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The names of the folder's files, one a line.
std::string filesIn(const TempDir& folder) {
    std::string names;
    for (const auto& item :
         std::filesystem::directory_iterator(std::filesystem::path(folder.path())))
        names += Utf8Of(item.path().filename().native()) + "\n";
    return names;
}

}  // namespace

TEST(WindowsFiles, ASaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    TempDir folder;
    const std::string path = folder.file("level.tng");
    save(path, "old content");
    const FileIdentity written = save(path, "new");
    EXPECT_EQ(read(path), "new");
    EXPECT_EQ(filesIn(folder), "level.tng\n");
    EXPECT_EQ(IdentityOf(path), written);
    EXPECT_NE(written.inode, 0u) << "the file index stands for the inode";
}

// Another program reading the file without letting it be deleted: the file is written in place,
// so it keeps its identity, and the whole copy kept meanwhile is gone afterwards.
TEST(WindowsFiles, AFileHeldOpenWithoutDeleteSharingIsWrittenInPlace) {
    TempDir folder;
    const std::string path = folder.file("held.tng");
    save(path, "old content, longer than the new");
    const FileIdentity before = *IdentityOf(path);
    HANDLE other = holdOpen(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(saveError(path), "saved");
    ::CloseHandle(other);
    EXPECT_EQ(read(path), "new");
    EXPECT_EQ(IdentityOf(path)->inode, before.inode);
    EXPECT_EQ(filesIn(folder), "held.tng\n");
}

// Held without write sharing, the file cannot be written at all: it stays as it was, and the
// message says why.
TEST(WindowsFiles, AFileHeldOpenWithoutWriteSharingIsLeftAsItWas) {
    TempDir folder;
    const std::string path = folder.file("locked.tng");
    save(path, "old");
    HANDLE other = holdOpen(path, FILE_SHARE_READ);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(saveError(path), "Erreur E/S 32; another program holds the file open");
    ::CloseHandle(other);
    EXPECT_EQ(read(path), "old");
    EXPECT_EQ(filesIn(folder), "locked.tng\n");
}

TEST(WindowsFiles, NamesWindowsWouldTakeApartAreRefused) {
    TempDir folder;
    for (const char* name : {"a:b.tng", "trailing.", "blank ", "what?.tng", "pipe|.tng"}) {
        EXPECT_EQ(saveError(folder.file(name)),
                  "Nom de fichier incorrect; Windows does not allow this name")
            << name;
    }
    EXPECT_EQ(filesIn(folder), "");
}

TEST(WindowsFiles, NamesBeyondTheAnsiCodePageAreKept) {
    TempDir folder;
    const std::string name = "caf\xC3\xA9 \xC3\x9F \xE6\x9D\xB1.tng";  // café ß 東
    save(folder.file(name), "bytes");
    EXPECT_EQ(read(folder.file(name)), "bytes");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder.path()) / WideOf(name)));
}

TEST(WindowsFiles, TheReadOnlyAttributeRefusesTheSave) {
    TempDir folder;
    const std::string path = folder.file("read-only.tng");
    save(path, "old");
    ::SetFileAttributesW(WideOf(path).c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(saveError(path), "Acc\xE8s au fichier refus\xE9");
    ::SetFileAttributesW(WideOf(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(read(path), "old");
}

// Another program writes the file while the new content is made: the save asks before it
// replaces that version, and a No leaves it as the other program wrote it, with nothing else
// left behind. Held open without delete sharing, the in-place write asks the same.
TEST(WindowsFiles, AFileChangedDuringTheSaveIsReplacedOnlyWhenTheUserSaysSo) {
    for (const bool held : {false, true}) {
        for (const bool replace : {false, true}) {
            TempDir folder;
            const std::string path = folder.file("level.tng");
            const FileIdentity asRead = save(path, "as read");
            HANDLE other =
                held ? holdOpen(path, FILE_SHARE_READ | FILE_SHARE_WRITE) : INVALID_HANDLE_VALUE;
            int asked = 0;
            bool changed = false;
            const std::optional<FileIdentity> written = WriteFile(
                path, 3,
                [&](FileSink& sink) {
                    if (!changed) save(path, "the other program's, longer");
                    changed = true;
                    sink.write("new");
                },
                ReplaceCheck{asRead, [&] { return ++asked, replace; }});
            if (other != INVALID_HANDLE_VALUE) ::CloseHandle(other);
            const std::string name = std::string(held ? "held, " : "") + (replace ? "Yes" : "No");
            EXPECT_EQ(asked, 1) << name;
            EXPECT_EQ(written.has_value(), replace) << name;
            EXPECT_EQ(TempDir::Read(path), replace ? "new" : "the other program's, longer") << name;
            EXPECT_EQ(filesIn(folder), "level.tng\n") << name;
        }
    }
}

// Ids are reused: a writer counts as running only while the process of its id is the one that
// started when the record says.
TEST(WindowsRecovery, TheWriterIsKnownByItsIdAndItsStart) {
    const long self = static_cast<long>(::GetCurrentProcessId());
    const std::uint64_t start = ProcessStart(self);
    EXPECT_NE(start, 0u);
    EXPECT_TRUE(ProcessRunning(self, start));
    EXPECT_TRUE(ProcessRunning(self, 0));
    EXPECT_FALSE(ProcessRunning(self, start + 1));
    EXPECT_FALSE(ProcessRunning(0, 0));
}

TEST(WindowsRecovery, TheFolderIsUnderLocalAppData) {
    wchar_t base[MAX_PATH];
    ASSERT_GT(::GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH), 0u);
    EXPECT_EQ(RecoveryFolder(), Utf8Of(base) + "\\Quillmere\\recovery");
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(WideOf(RecoveryFolder()))));
}

// The journal as the editor keeps it: written whole, appended, cut back when taken over, listed
// with its writer, this process running this program file; all of it gone when removed.
TEST(WindowsRecovery, AJournalIsWrittenAppendedCutAndListedWithItsWriter) {
    TempDir folder;
    const std::string level = folder.file("level.tng");
    TempDir::Write(level, "Version 2;\r\n");
    const std::string stem = NewRecoveryStem();
    const RecoveryRecord record = OwnRecord(RecoveryPathOf(level), *IdentityOf(level));
    ASSERT_TRUE(ExecutableOf(record.pid));
    EXPECT_EQ(record.executable, *ExecutableOf(record.pid));
    EXPECT_NE(record.executable.inode, 0u);
    int journal = WriteRecoveryJournal(stem, record, "base\n");
    ASSERT_GE(journal, 0);
    AppendRecoveryJournal(journal, "edit 1\n");
    AppendRecoveryJournal(journal, "edit 2\n");
    CloseRecoveryJournal(journal);
    const std::string path = RecoveryFolder() + "\\" + stem + ".journal";
    EXPECT_EQ(ReadRecoveryFile(path), "base\nedit 1\nedit 2\n");
    EXPECT_EQ(ReadRecoveryFileStart(path, 4), "base");
    EXPECT_THROW(ReadRecoveryFile(path, 4), InOutError);

    const std::string taker = NewRecoveryStem();
    ASSERT_TRUE(TakeOverRecoveryCopy(stem, taker, record));
    journal = ReopenRecoveryJournal(taker, 12);
    ASSERT_GE(journal, 0);
    AppendRecoveryJournal(journal, "edit 3\n");
    CloseRecoveryJournal(journal);
    bool listed = false;
    for (const RecoveryCopy& copy : ListRecoveryCopies()) {
        EXPECT_NE(copy.stem, stem);
        if (copy.stem != taker) continue;
        listed = true;
        EXPECT_TRUE(copy.writerRunning);
        EXPECT_EQ(copy.record.path, record.path);
        EXPECT_EQ(copy.record.program, "document_tests");
        EXPECT_EQ(copy.record.executable, record.executable);
        EXPECT_EQ(ReadRecoveryFile(copy.journalPath), "base\nedit 1\nedit 3\n");
    }
    EXPECT_TRUE(listed);
    RemoveRecoveryCopy(taker);
    for (const RecoveryCopy& copy : ListRecoveryCopies()) EXPECT_NE(copy.stem, taker);
    try {
        ReadRecoveryFile(path);
        ADD_FAILURE() << "read a removed journal";
    } catch (const InOutError& error) {
        EXPECT_EQ(error.code(), 2);  // gone: not found
    }
}

// Only small regular files are read: a record too large to be one is told as unreadable, and a
// folder where a journal should be is refused.
TEST(WindowsRecovery, WhatIsNotASmallRegularFileIsNotRead) {
    const std::string folder = RecoveryFolder();
    const std::string big = NewRecoveryStem();
    TempDir::Write(folder + "\\" + big + ".record",
                   "Quillmere recovery record\npath C:\\a.tng\npid 1\n" + std::string(8192, '#'));
    TempDir::Write(folder + "\\" + big + ".journal", "x");
    std::vector<std::string> unreadable;
    for (const RecoveryCopy& copy : ListRecoveryCopies(&unreadable)) EXPECT_NE(copy.stem, big);
    EXPECT_NE(std::find(unreadable.begin(), unreadable.end(), folder + "\\" + big + ".record"),
              unreadable.end());
    RemoveRecoveryCopy(big);

    const std::string inPlace = folder + "\\" + NewRecoveryStem() + ".journal";
    ASSERT_TRUE(::CreateDirectoryW(WideOf(inPlace).c_str(), nullptr));
    EXPECT_THROW(ReadRecoveryFile(inPlace), InOutError);
    ::RemoveDirectoryW(WideOf(inPlace).c_str());
}
