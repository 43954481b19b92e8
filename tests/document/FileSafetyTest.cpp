// What a save leaves when it is not the only writer, when it is killed, and when it writes
// another user's file: modes, temporary files of dead writers, whole copies of in-place writes.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "document/ThingFile.h"
#include "rtl/FileAccess.h"
#include "rtl/RecoveryStore.h"
#include "tests/document/ChildProcess.h"
#include "tests/support/TempDir.h"

using namespace Quillmere;

namespace {

// Stands for another user, both as the owner of a file and as the user id inside a temporary
// file's name.
constexpr uid_t Nobody = 65534;

// Keeps the saved files and the recovery copies in two separate temporary folders. XDG_STATE_HOME
// is set before each test, so a child forked later inherits it and leaves its copies where the
// parent looks for them.
class FileSafety : public ::testing::Test {
  protected:
    void SetUp() override { ::setenv("XDG_STATE_HOME", state_.path().c_str(), 1); }
    void TearDown() override { UseUnnamedTemporaryFiles(true); }

    std::string path(const std::string& name) const { return folder_.file(name); }
    std::string stateFolder() const { return state_.file("quillmere"); }

    // Names that begin with a dot are included, since temporary files have such names. A folder
    // that cannot be opened gives an empty list, and sorting makes the result independent of the
    // order readdir happens to use.
    static std::vector<std::string> namesIn(const std::string& folder) {
        std::vector<std::string> names;
        if (DIR* items = ::opendir(folder.c_str())) {
            while (const dirent* item = ::readdir(items)) {
                if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0)
                    names.push_back(item->d_name);
            }
            ::closedir(items);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    void save(const std::string& target) {
        SaveThingFile(target, document.entries, document.captions);
    }

    // One entry of 13 + size bytes with its caption; a large size makes a save last longer.
    struct Document {
        explicit Document(std::size_t size) {
            entries.push_back("NewThing A;\r\n" + std::string(size, 'x'));
            captions.append("NewThing A");
        }
        EntryList entries;
        VectorCaptionList captions;
    };

    TempDir folder_;
    TempDir state_;
    Document document{1 << 10};
};

TEST_F(FileSafety, SetuidAndSetgidGoWhenTheWriterIsNotTheOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to make files of other users";
    struct Case {
        const char* what;
        uid_t owner;
        bool secondName;  // written in place
        // 06755 is 0755 plus the setuid and setgid bits, so 0755 afterwards means that just those
        // two were dropped.
        mode_t after;
    } cases[] = {
        {"another user's file, replaced", Nobody, false, 0755},
        {"another user's file, written in place", Nobody, true, 0755},
        {"the writer's own file", 0, false, 06755},
        {"the writer's own file, in place", 0, true, 06755},
    };
    for (const Case& c : cases) {
        const std::string file = path("tool.tng");
        std::ofstream(file) << "old content";
        // The owner is set before the mode because Linux clears the setuid and setgid bits of an
        // executable file when its owner changes. The other way round, the file would lack them
        // before the save began.
        ASSERT_EQ(::chown(file.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(file.c_str(), 06755), 0);
        if (c.secondName) {
            ASSERT_EQ(::link(file.c_str(), path("other.tng").c_str()), 0);
        }

        save(file);

        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, c.after) << c.what;
        EXPECT_EQ(after.st_uid, c.owner) << c.what;
        ::unlink(file.c_str());
        ::unlink(path("other.tng").c_str());
    }
}

TEST_F(FileSafety, ADeadWritersTemporaryFileGoesWithTheNextSaveIntoItsFolder) {
    // A writer killed while its named temporary file exists.
    Document big{32 << 20};
    pid_t writer = 0;
    RunInChild(
        [&] {
            UseUnnamedTemporaryFiles(false);
            for (;;) SaveThingFile(path("level.tng"), big.entries, big.captions);
            return 0;
        },
        60,
        [&](pid_t child) {
            writer = child;
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (namesIn(folder_.path()).size() < 2 &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            ::kill(child, SIGKILL);
        });
    const std::string uid = std::to_string(::geteuid());
    const std::string prefix = ".quillmere-" + uid + "-" + std::to_string(writer) + "-";
    std::vector<std::string> left = namesIn(folder_.path());
    ASSERT_EQ(left.size(), 2u) << "the kill came while a temporary file existed";
    EXPECT_EQ(left[0].rfind(prefix, 0), 0u) << left[0] << " names its user and process";

    // What the next save must keep: a file its writer holds locked, even under a process id that
    // names no process here (a writer in another PID namespace: a container, a sandbox), another
    // user's, names not ours.
    const std::string locked =
        ".quillmere-" + uid + "-" + std::to_string(EndedProcess()) + "-abcdefgh";
    const std::string othersName =
        ".quillmere-" + std::to_string(Nobody) + "-" + std::to_string(EndedProcess()) + "-abcdefgh";
    for (const std::string& name : {locked, othersName, std::string(".quillmere-notes")})
        std::ofstream(path(name)) << "kept";
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path(othersName).c_str(), Nobody, Nobody), 0);
    }
    std::vector<std::string> kept = {locked, othersName, ".quillmere-notes", "level.tng",
                                     "other.tng"};
    std::sort(kept.begin(), kept.end());

    int toHolder[2], fromHolder[2];
    ASSERT_EQ(::pipe(toHolder), 0);
    ASSERT_EQ(::pipe(fromHolder), 0);
    RunInChild(
        [&] {  // holds the lock until told to end
            ::close(toHolder[1]);
            const int fd = ::open(path(locked).c_str(), O_RDWR);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 1;
            char byte = 'l';
            if (::write(fromHolder[1], &byte, 1) != 1) return 1;
            return ::read(toHolder[0], &byte, 1) >= 0 ? 0 : 1;
        },
        20,
        [&](pid_t) {
            char byte;
            ASSERT_EQ(::read(fromHolder[0], &byte, 1), 1);
            save(path("other.tng"));
            EXPECT_EQ(namesIn(folder_.path()), kept);
            ::close(toHolder[1]);
        });
    for (int fd : {toHolder[0], fromHolder[0], fromHolder[1]}) ::close(fd);

    // Once its writer is gone, the same file is a leftover like any other.
    save(path("other.tng"));
    kept.erase(std::find(kept.begin(), kept.end(), locked));
    EXPECT_EQ(namesIn(folder_.path()), kept);
}

// A save in progress, its named temporary file written, is left alone by a save of another
// process into the same folder, and then ends as it would have.
TEST_F(FileSafety, AnotherSaveIntoTheFolderLeavesARunningSavesTemporaryFile) {
    int toWriter[2];
    ASSERT_EQ(::pipe(toWriter), 0);
    const std::string bytes = ThingFileBytes(document.entries, document.captions);
    ChildEnd end = RunInChild(
        [&] {
            ::close(toWriter[1]);
            UseUnnamedTemporaryFiles(false);
            WriteFile(path("level.tng"), bytes.size(), [&](FileSink& sink) {
                char byte;
                if (::read(toWriter[0], &byte, 1) < 0) ::_exit(2);  // until the other save
                sink.write(bytes);
            });
            return 0;
        },
        20,
        [&](pid_t) {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (namesIn(folder_.path()).empty() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            save(path("other.tng"));
            EXPECT_EQ(namesIn(folder_.path()).size(), 2u) << "the temporary file is kept";
            ::close(toWriter[1]);
        });
    ::close(toWriter[0]);
    EXPECT_EQ(end.exitStatus, 0);
    EXPECT_EQ(TempDir::Read(path("level.tng")), bytes);
    EXPECT_EQ(namesIn(folder_.path()), (std::vector<std::string>{"level.tng", "other.tng"}));
}

// The window's thread saves while the recovery copy's thread writes: both named temporary files
// go when a signal ends the program, whichever thread it reaches.
TEST_F(FileSafety, ASignalRemovesTheTemporaryFilesOfEveryThread) {
    const std::string bytes = ThingFileBytes(document.entries, document.captions);
    ChildEnd end = RunInChild([&] {
        UseUnnamedTemporaryFiles(false);
        std::latch bothWriting(3);
        auto waitThere = [&](FileSink&) {
            bothWriting.arrive_and_wait();
            for (;;) ::pause();
        };
        std::thread save([&] { WriteFile(path("level.tng"), bytes.size(), waitThere); });
        std::thread copy([&] {
            WriteRecoveryCopy(NewRecoveryStem(), OwnRecord(path("level.tng"), FileIdentity{}),
                              bytes.size(), waitThere);
        });
        bothWriting.arrive_and_wait();
        ::kill(::getpid(), SIGTERM);
        for (;;) ::pause();
        return 0;
    });
    EXPECT_EQ(end.signal, SIGTERM);
    EXPECT_TRUE(namesIn(folder_.path()).empty());
    for (const std::string& name : namesIn(stateFolder()))
        EXPECT_NE(name.rfind(".quillmere-", 0), 0u) << name << " left";
}

// Another program's change made while the save writes, after the question before it, is asked
// about right before the new content takes the file's place: No keeps the other program's file.
TEST_F(FileSafety, AChangeOnDiskDuringTheSaveIsAskedAboutBeforeItIsReplaced) {
    const std::string bytes = ThingFileBytes(document.entries, document.captions);
    const std::string theirs = "Version 2;\r\n\r\nNewThing Theirs;\r\n\r\n";
    for (bool inPlace : {false, true}) {
        for (bool replace : {false, true}) {
            const std::string what =
                std::string(inPlace ? "in place" : "renamed") + (replace ? ", Yes" : ", No");
            const std::string file = path("level.tng");
            TempDir::Write(file, "old");
            if (inPlace) {
                ASSERT_EQ(::link(file.c_str(), path("second.tng").c_str()), 0);
            }
            const std::optional<FileIdentity> read = IdentityOf(file);
            int asked = 0, writes = 0;
            ReplaceCheck check{read, [&] { return ++asked, replace; }};
            const std::optional<FileIdentity> written = WriteFile(
                file, bytes.size(),
                [&](FileSink& sink) {
                    if (writes++ == 0) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                        TempDir::Write(file, theirs);
                    }
                    sink.write(bytes);
                },
                check);

            EXPECT_EQ(asked, 1) << what;
            EXPECT_EQ(TempDir::Read(file), replace ? bytes : theirs) << what;
            EXPECT_EQ(written.has_value(), replace) << what;
            if (written) {
                EXPECT_EQ(written, IdentityOf(file)) << what;
            }
            EXPECT_EQ(namesIn(folder_.path()).size(), inPlace ? 2u : 1u) << what;
            EXPECT_TRUE(ListRecoveryCopies().empty()) << what;
            ::unlink(path("second.tng").c_str());
        }
    }
    // Unchanged, nothing is asked.
    TempDir::Write(path("level.tng"), "old");
    int asked = 0;
    EXPECT_TRUE(WriteFile(
        path("level.tng"), bytes.size(), [&](FileSink& sink) { sink.write(bytes); },
        ReplaceCheck{IdentityOf(path("level.tng")), [&] { return ++asked, true; }}));
    EXPECT_EQ(asked, 0);
}

// The copy names its file as the editor looks for it when the file is opened again: absolute,
// links resolved, however the writer named it.
TEST_F(FileSafety, AKillInsideAnInPlaceWriteLeavesAWholeCopy) {
    const std::string newBytes = "NewThing A;\r\n" + std::string(4 << 20, 'x') + "\r\n\r\n";
    const std::string target = path("linked.tng");
    ASSERT_EQ(::symlink(folder_.path().c_str(), path("levels").c_str()), 0);
    const struct {
        const char* how;
        std::string name;  // with the writer's working folder the test's own
    } names[] = {{"absolute", target},
                 {"relative", "linked.tng"},
                 {"through a linked folder", path("levels/./linked.tng")}};
    // Each round writes the old content again and renews the second name, which makes the save
    // write in place. The earlier link has to go first, since link fails on a name that exists.
    for (const auto& named : names) {
        std::ofstream(target) << "old";
        ::unlink(path("second.tng").c_str());
        ASSERT_EQ(::link(target.c_str(), path("second.tng").c_str()), 0);

        // The writer gives half the bytes, and once they have reached the file itself the
        // process is killed there.
        ChildEnd end = RunInChild([&] {
            // The working folder changes in the child alone. Should that fail, the child exits
            // with 1 and no signal, which the check for SIGKILL below reports.
            if (::chdir(folder_.path().c_str()) != 0) return 1;
            WriteFile(named.name, newBytes.size(), [&](FileSink& sink) {
                const std::size_t half = newBytes.size() / 2;
                sink.write(std::string_view(newBytes).substr(0, half));
                sink.flush();
                // While the target still reads "old", the producer goes on to its second half. A
                // copy that is whole after a kill at the halfway point must therefore have been
                // finished before the target was touched.
                if (TempDir::Read(target) != "old") ::raise(SIGKILL);
                sink.write(std::string_view(newBytes).substr(half));
            });
            return 0;
        });
        ASSERT_EQ(end.signal, SIGKILL) << named.how;

        std::vector<RecoveryCopy> copies = ListRecoveryCopies();
        ASSERT_EQ(copies.size(), 1u) << named.how;
        EXPECT_EQ(copies[0].record.path, std::filesystem::canonical(target).string()) << named.how;
        EXPECT_FALSE(copies[0].writerRunning);
        EXPECT_EQ(TempDir::Read(copies[0].copyPath), newBytes);
        // The next round expects exactly one copy, so this one must not stay.
        RemoveRecoveryCopy(copies[0].stem);
    }
}

// A user without a home (no state folder to be made): the whole copy goes to a private folder
// under $TMPDIR.
TEST_F(FileSafety, WithoutAStateFolderAnInPlaceWriteKeepsItsCopyUnderTheTemporaryFolder) {
    std::ofstream(path("no-home")) << "a file, not a folder";
    ::setenv("XDG_STATE_HOME", path("no-home/state").c_str(), 1);
    TempDir temporary;
    ::setenv("TMPDIR", temporary.path().c_str(), 1);
    std::ofstream(path("a.tng")) << "old";
    ASSERT_EQ(::link(path("a.tng").c_str(), path("b.tng").c_str()), 0);

    save(path("a.tng"));
    ::unsetenv("TMPDIR");

    EXPECT_EQ(TempDir::Read(path("b.tng")), ThingFileBytes(document.entries, document.captions));
    const std::string kept = temporary.file("quillmere-" + std::to_string(::geteuid()));
    struct stat info {};
    ASSERT_EQ(::stat(kept.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(namesIn(kept).empty()) << "the copy goes once the file is whole";
}

TEST_F(FileSafety, AnInPlaceWriteRemovesItsCopyOnceTheFileIsWhole) {
    std::ofstream(path("a.tng")) << "old";
    ASSERT_EQ(::link(path("a.tng").c_str(), path("b.tng").c_str()), 0);

    save(path("a.tng"));

    // Reading through the other name shows that the write went into the same file: a rename onto
    // a.tng would have left b.tng with the old content.
    EXPECT_EQ(TempDir::Read(path("b.tng")), ThingFileBytes(document.entries, document.captions));
    EXPECT_TRUE(ListRecoveryCopies().empty());
    // Nothing else may stay beside the copies either; each leftover name is reported as its own
    // failure.
    for (const std::string& name : namesIn(stateFolder())) ADD_FAILURE() << name << " left";
}

}  // namespace
