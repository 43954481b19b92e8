// Saving when system calls are interrupted by a signal or fail midway. This program puts its own
// fsync, write, close, ftruncate and posix_fallocate in front of the C library's, which fail as
// told and otherwise pass the call on.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "document/ThingFile.h"
#include "rtl/Errors.h"
#include "rtl/FileAccess.h"
#include "rtl/RecoveryStore.h"
#include "rtl/ShownName.h"
#include "tests/support/TempDir.h"

using namespace Quillmere;

namespace {

// How many calls of each are still to be interrupted.
int interruptFsync = 0, interruptWrite = 0, interruptClose = 0, interruptTruncate = 0;
// Writes to the file of this name fail with EIO.
std::string failWritesTo;
// Room reserved for the file of this name finds the disk full after part of it, as on ext4: the
// file has grown by then.
std::string fillDiskAt;

template <class Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool names(int fd, const std::string& path) {
    if (path.empty()) return false;
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t length = ::readlink(link, target, sizeof target - 1);
    return length > 0 && std::string(target, static_cast<std::size_t>(length)) == path;
}

}  // namespace

extern "C" int fsync(int fd) {
    if (interruptFsync > 0 && interruptFsync--) return errno = EINTR, -1;
    return next<int (*)(int)>("fsync")(fd);
}

extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
    if (interruptWrite > 0 && interruptWrite--) return errno = EINTR, -1;
    if (names(fd, failWritesTo)) return errno = EIO, -1;
    return next<ssize_t (*)(int, const void*, size_t)>("write")(fd, bytes, size);
}

// As Linux does: the descriptor is closed all the same.
extern "C" int close(int fd) {
    int result = next<int (*)(int)>("close")(fd);
    if (result == 0 && interruptClose > 0 && interruptClose--) return errno = EINTR, -1;
    return result;
}

extern "C" int ftruncate(int fd, off_t size) {
    if (interruptTruncate > 0 && interruptTruncate--) return errno = EINTR, -1;
    return next<int (*)(int, off_t)>("ftruncate")(fd, size);
}

extern "C" int posix_fallocate(int fd, off_t offset, off_t length) {
    if (names(fd, fillDiskAt)) {
        next<int (*)(int, off_t)>("ftruncate")(fd, offset + length / 2);
        return ENOSPC;
    }
    return next<int (*)(int, off_t, off_t)>("posix_fallocate")(fd, offset, length);
}

namespace {

class InterruptedSave : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("XDG_STATE_HOME", state_.path().c_str(), 1);
        entries.push_back("NewThing A;\r\n" + std::string(1 << 16, 'x'));
        captions.append("NewThing A");
        newBytes = ThingFileBytes(entries, captions);
    }
    void TearDown() override {
        interruptFsync = interruptWrite = interruptClose = interruptTruncate = 0;
        failWritesTo.clear();
        fillDiskAt.clear();
    }

    // A file of one name (replaced by a rename) or of two (written in place).
    std::string target(bool inPlace) {
        const std::string file = folder_.file("level.tng");
        std::ofstream(file) << "old content";
        if (inPlace) {
            EXPECT_EQ(::link(file.c_str(), folder_.file("second.tng").c_str()), 0);
        }
        return file;
    }

    TempDir folder_;
    TempDir state_;
    EntryList entries;
    VectorCaptionList captions;
    std::string newBytes;
};

TEST_F(InterruptedSave, InterruptedCallsAreRetriedAndTheSaveSucceeds) {
    struct Case {
        const char* call;
        int* counter;
    } cases[] = {{"fsync", &interruptFsync},
                 {"write", &interruptWrite},
                 {"close", &interruptClose},
                 {"ftruncate", &interruptTruncate}};
    for (const Case& c : cases) {
        for (bool inPlace : {false, true}) {
            const std::string file = target(inPlace);
            *c.counter = 2;
            EXPECT_NO_THROW(SaveThingFile(file, entries, captions))
                << c.call << (inPlace ? ", in place" : "");
            *c.counter = 0;
            EXPECT_EQ(TempDir::Read(file), newBytes) << c.call << (inPlace ? ", in place" : "");
            ::unlink(folder_.file("second.tng").c_str());
        }
    }
}

TEST_F(InterruptedSave, AFailedInPlaceWriteSaysWhereTheWholeCopyIs) {
    // A state folder whose path holds a non-ASCII letter: the message shows it as that letter.
    const std::string home = state_.file("Jos\xC3\xA9");
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    ::setenv("XDG_STATE_HOME", home.c_str(), 1);
    const std::string file = target(true);
    failWritesTo = file;
    std::string message;
    try {
        SaveThingFile(file, entries, captions);
    } catch (const InOutError& error) {
        message = error.what();
    }
    failWritesTo.clear();

    std::vector<RecoveryCopy> copies = ListRecoveryCopies();
    ASSERT_EQ(copies.size(), 1u) << message;
    EXPECT_EQ(copies[0].record.path, file);
    EXPECT_EQ(TempDir::Read(copies[0].copyPath), newBytes);
    // The message is program text (Windows-1252): the path's é is its byte there.
    const std::string shown = ShownNameInCodePage(copies[0].copyPath);
    EXPECT_NE(shown.find("Jos\xE9/"), std::string::npos) << shown;
    EXPECT_NE(message.find(shown), std::string::npos) << message;
    EXPECT_EQ(message.rfind("Erreur E/S 5", 0), 0u) << message;
}

// A disk too full for the new content fails the save before the old content is touched, and the
// file is left as it was, its modification time too: no change on disk to ask about afterwards.
TEST_F(InterruptedSave, AFullDiskLeavesTheFileInPlaceAsItWas) {
    const std::string file = target(true);
    const std::optional<FileIdentity> before = IdentityOf(file);
    ::usleep(20000);  // a later write would have a later modification time
    fillDiskAt = file;
    EXPECT_THROW(SaveThingFile(file, entries, captions), InOutError);
    fillDiskAt.clear();

    EXPECT_EQ(TempDir::Read(file), "old content");
    EXPECT_EQ(IdentityOf(file), before);
}

}  // namespace
