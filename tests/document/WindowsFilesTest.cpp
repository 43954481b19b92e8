// Windows only: saving over files other programs hold open, names Windows forbids, names beyond
// the ANSI code page, and the read-only attribute.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "rtl/Errors.h"
#include "rtl/FileAccess.h"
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
    for (const auto& item : std::filesystem::directory_iterator(std::filesystem::path(folder.path())))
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
