#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "document/ThingFile.h"
#include "rtl/Errors.h"
#include "rtl/FileAccess.h"
#include "tests/document/ChildProcess.h"
#include "tests/support/TempDir.h"

using namespace Quillmere;

namespace {

constexpr uid_t Nobody = 65534;
constexpr gid_t Modders = 4242;  // a group of the test's own; it need not be named anywhere

// A fresh empty folder per test.
class SaveFile : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return folder_.file(name); }
    static std::string contents(const std::string& path) { return TempDir::Read(path); }

    // lstat describes a link itself rather than its target, which is how a test can see that a
    // link is still a link. If it fails, the test is marked as failed and the zeroed struct is
    // returned.
    static struct stat status(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info;
    }

    // Every name in the folder, hidden ones included.
    int filesInFolder() const {
        std::filesystem::directory_iterator items(folder_.path());
        return static_cast<int>(std::distance(begin(items), end(items)));
    }

    TempDir folder_;
};

const std::string Header = "Version 2;\r\n\r\n";

void saveHeader(const std::string& path) { SaveThingFile(path, EntryList{}, VectorCaptionList{}); }

// The code of the I/O error saving the header raises, 0 when it saves.
int saveHeaderError(const std::string& path) {
    try {
        saveHeader(path);
        return 0;
    } catch (const InOutError& error) {
        return error.code();
    }
}

// A document of one thing whose text is `size` bytes long.
struct BigDocument {
    // The saved file is 31 bytes longer than size: 14 for the header, 13 for the thing's first
    // line with its break and 4 for the two breaks after the entry.
    explicit BigDocument(std::size_t size) {
        entries.push_back("NewThing A;\r\n" + std::string(size, 'x'));
        captions.append("NewThing A");
    }
    std::string bytes() const { return ThingFileBytes(entries, captions); }
    EntryList entries;
    VectorCaptionList captions;
};

TEST_F(SaveFile, WritesTheHeaderThenEveryNonEmptyEntryWithAnEmptyLine) {
    EntryList entries{"XXXSectionStart a;", "", "NewThing B;\r\nx;", "XXXSectionEnd;"};
    // Captions stand at the same index as their entries, so the empty entry has one too, NewThing
    // C. Neither leaves a trace in the expected bytes, not even an empty line.
    VectorCaptionList captions;
    for (const char* caption : {"XXXSectionStart", "NewThing C", "NewThing B", "XXXSectionEnd"})
        captions.append(caption);
    SaveThingFile(path("out.tng"), entries, captions);
    EXPECT_EQ(contents(path("out.tng")),
              "Version 2;\r\n\r\nXXXSectionStart a;\r\n\r\nNewThing B;\r\nx;\r\n\r\n"
              "XXXSectionEnd;\r\n\r\n");

    saveHeader(path("empty.tng"));
    EXPECT_EQ(contents(path("empty.tng")), Header);
}

TEST_F(SaveFile, KeepsPermissionsAndReplacesTheFileALinkPointsTo) {
    std::ofstream(path("real.tng")) << "old";
    ASSERT_EQ(::chmod(path("real.tng").c_str(), 0640), 0);
    ASSERT_EQ(::symlink("real.tng", path("link.tng").c_str()), 0);

    saveHeader(path("link.tng"));

    EXPECT_TRUE(S_ISLNK(status(path("link.tng")).st_mode));
    EXPECT_EQ(status(path("real.tng")).st_mode & 07777, 0640u);
    EXPECT_EQ(contents(path("real.tng")), Header);
    EXPECT_EQ(filesInFolder(), 2);
}

// In a sticky folder that everyone can write to (/tmp), a link is followed only when it is the
// saving user's or the folder owner's, as the kernel's protected links have it: otherwise another
// user could point a save at any file the saver may write, or make one where a dangling link
// points. Such a save writes nothing and says why.
TEST_F(SaveFile, ALinkOfAnotherUserInASharedStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to make links of other users";
    const std::string victims = path("victims");
    ASSERT_EQ(::mkdir(victims.c_str(), 0700), 0);
    const std::string secret = victims + "/secret.tng", missing = victims + "/missing.tng";
    // `link` names what it points to: the file, a file that is not there, the file's folder
    // (saved as LINK/secret.tng).
    enum Target { File, Missing, Folder };
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner, linkOwner;
        Target target;
        bool followed;
    } cases[] = {
        {"another user's link, sticky folder open to all", 01777, 0, Nobody, File, false},
        {"another user's dangling link there", 01777, 0, Nobody, Missing, false},
        {"another user's link to a folder there", 01777, 0, Nobody, Folder, false},
        {"the saving user's own link there", 01777, Nobody, 0, File, true},
        {"the folder owner's link", 01777, Nobody, Nobody, File, true},
        {"another user's link, folder not sticky", 0777, 0, Nobody, File, true},
        {"another user's link to a folder, folder not sticky", 0777, 0, Nobody, Folder, true},
        {"another user's link, sticky folder others cannot write", 01775, 0, Nobody, File, true},
    };
    for (const Case& c : cases) {
        TempDir::Write(secret, "secret");
        ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
        const std::string shared = path("shared"), link = shared + "/link.tng";
        ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
        const std::string pointed[] = {secret, missing, victims};
        ASSERT_EQ(::symlink(pointed[c.target].c_str(), link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        const std::string saved = c.target == Folder ? link + "/secret.tng" : link;

        std::string message;
        try {
            saveHeader(saved);
        } catch (const InOutError& error) {
            message = error.what();
        }

        if (c.followed) {
            EXPECT_EQ(message, "") << c.what;
            EXPECT_EQ(contents(secret), Header) << c.what;
        } else {
            EXPECT_EQ(message.rfind("Acc\xE8s au fichier refus\xE9; ", 0), 0u)
                << c.what << ": " << message;
            EXPECT_NE(message.find("symbolic link"), std::string::npos) << message;
            EXPECT_EQ(contents(secret), "secret") << c.what;
            EXPECT_EQ(status(secret).st_mode & 07777, 0600u) << c.what;
            EXPECT_NE(::access(missing.c_str(), F_OK), 0) << c.what << ": a file was made";
        }
        EXPECT_TRUE(S_ISLNK(status(link).st_mode)) << c.what;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared),
                                std::filesystem::directory_iterator()),
                  1)
            << c.what << ": nothing else in the shared folder";
        std::filesystem::remove_all(shared);
    }
}

TEST_F(SaveFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    std::ofstream(path("keep.tng")) << "precious";
    BigDocument document(1 << 16);

    // A file size limit makes the write itself fail halfway, as a full disk would; the second
    // case is written in place (the file has two names), where the size is reserved first.
    for (bool inPlace : {false, true}) {
        // The second name stays once it is made, so the case with a single name has to come first.
        if (inPlace) {
            ASSERT_EQ(::link(path("keep.tng").c_str(), path("second-name.tng").c_str()), 0);
        }
        ino_t inode = status(path("keep.tng")).st_ino;
        struct rlimit old {};
        ::getrlimit(RLIMIT_FSIZE, &old);
        // Only the soft limit is lowered: a process without privileges may raise it again up to
        // the hard limit, but could not raise a lowered hard limit.
        struct rlimit small = old;
        small.rlim_cur = 4096;
        // By default SIGXFSZ would end the test program at the first write past the limit;
        // ignored, it lets the write fail with an error instead.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        EXPECT_THROW(SaveThingFile(path("keep.tng"), document.entries, document.captions),
                     InOutError);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_EQ(contents(path("keep.tng")), "precious") << "in place: " << inPlace;
        EXPECT_EQ(status(path("keep.tng")).st_ino, inode);
        EXPECT_EQ(filesInFolder(), inPlace ? 2 : 1);
    }
}

TEST_F(SaveFile, WhatIsNotARegularFileIsRefusedAndKept) {
    ASSERT_EQ(::mkfifo(path("pipe.tng").c_str(), 0600), 0);
    // A reader is waiting, so that writing into the FIFO would not block but be seen.
    int reader = ::open(path("pipe.tng").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // bind creates the socket file, which stays after the descriptor is closed. The path and its
    // closing NUL have to fit into sun_path, 108 bytes on Linux.
    std::strcpy(address.sun_path, path("socket.tng").c_str());
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(socketFd);
    ASSERT_EQ(::symlink("/dev/null", path("null.tng").c_str()), 0);

    for (const std::string& target :
         {path("pipe.tng"), path("socket.tng"), path("null.tng"), std::string("/dev/null")}) {
        // For null.tng this is the kind of the link itself, so the check after the save also shows
        // that the link was not replaced by a regular file.
        mode_t kind = status(target).st_mode & S_IFMT;
        EXPECT_EQ(saveHeaderError(target), 5) << target;
        EXPECT_EQ(status(target).st_mode & S_IFMT, kind) << target;
    }
    char byte;
    // On this non-blocking descriptor read gives 0 when no writer has the FIFO open and -1 when
    // one does but wrote nothing; a written byte would give 1.
    EXPECT_LE(::read(reader, &byte, 1), 0) << "something was written into the FIFO";
    ::close(reader);
    EXPECT_EQ(filesInFolder(), 3);
}

TEST_F(SaveFile, AFileWithoutAnyWriteBitIsRefusedForEveryone) {
    // The superuser may open such files for writing, so under root the system would not refuse the
    // save. The mode itself has to be looked at.
    for (mode_t mode : {0444, 0400, 0555}) {
        std::ofstream(path("locked.tng")) << "locked";
        ASSERT_EQ(::chmod(path("locked.tng").c_str(), mode), 0);
        EXPECT_EQ(saveHeaderError(path("locked.tng")), 5) << std::oct << mode;
        EXPECT_EQ(contents(path("locked.tng")), "locked");
        EXPECT_EQ(status(path("locked.tng")).st_mode & 07777, mode);
        ::unlink(path("locked.tng").c_str());
    }
}

TEST_F(SaveFile, UnwritableTargetsRaiseTheirIoError) {
    ASSERT_EQ(::mkdir(path("folder.tng").c_str(), 0755), 0);
    struct Case {
        std::string target;
        const char* text;
    } cases[] = {
        {path("missing/out.tng"), "Fichier introuvable"},
        {path("folder.tng"), "Acc\xE8s au fichier refus\xE9"},
    };
    for (const Case& c : cases) {
        try {
            saveHeader(c.target);
            ADD_FAILURE() << "no error for " << c.target;
        } catch (const InOutError& error) {
            EXPECT_STREQ(error.what(), c.text) << c.target;
        }
    }
    // Just folder.tng: the failed save must not create the folder named missing either.
    EXPECT_EQ(filesInFolder(), 1);
}

std::string accessControlList(const std::string& path) {
    std::string text;
    // The options leave out the header with name and owner, so the text holds the entries alone.
    // It is empty where getfacl cannot run. The path stands in single quotes and must not contain
    // one.
    if (FILE* out = ::popen(("getfacl -cp '" + path + "' 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
        ::pclose(out);
    }
    return text;
}

TEST_F(SaveFile, KeepsTheAccessControlListAndExtendedAttributes) {
    const std::string file = path("shared.tng");
    std::ofstream(file) << "old";
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    // The new entry makes the ACL's mask the union of the group's r and nobody's rw, so the mode
    // goes from 0640 to 0660. A save that carried over the mode alone would lose the entry, hence
    // the comparison of the whole list below.
    if (std::system(("setfacl -m u:nobody:rw '" + file + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "setfacl (package acl) is missing or the file system has no ACLs";
    const std::string note = "checked by the level designer";
    bool userAttributes = ::setxattr(file.c_str(), "user.note", note.data(), note.size(), 0) == 0;
    const std::string acl = accessControlList(file);
    const mode_t mode = status(file).st_mode & 07777;  // the group bits are the ACL's mask: rw
    ASSERT_EQ(mode, 0660u);

    saveHeader(file);

    EXPECT_EQ(contents(file), Header);
    EXPECT_EQ(accessControlList(file), acl);
    EXPECT_EQ(status(file).st_mode & 07777, mode);
    if (userAttributes) {
        // getxattr adds no closing NUL; the zeroed buffer supplies it after the 29 bytes of the
        // note.
        char value[64] = {};
        EXPECT_EQ(::getxattr(file.c_str(), "user.note", value, sizeof value),
                  static_cast<ssize_t>(note.size()));
        EXPECT_EQ(value, note);
    }
}

TEST_F(SaveFile, AFileWithSeveralNamesIsWrittenInPlace) {
    // These are 35 bytes against the header's 14: without truncation 21 old bytes would stay at
    // the end. The check reads b.tng because after a rename that name would still show the old
    // content.
    std::ofstream(path("a.tng")) << "old content, longer than the header";
    ASSERT_EQ(::link(path("a.tng").c_str(), path("b.tng").c_str()), 0);
    ino_t inode = status(path("a.tng")).st_ino;

    saveHeader(path("a.tng"));

    EXPECT_EQ(status(path("a.tng")).st_ino, inode);
    EXPECT_EQ(status(path("a.tng")).st_nlink, 2u);
    EXPECT_EQ(contents(path("b.tng")), Header) << "cut to the new size";
    EXPECT_EQ(filesInFolder(), 2);
}

// Runs `body` in a child as the user nobody with `Modders` as its one extra group, and a state
// folder of its own; a child that cannot change its user exits with 77.
ChildEnd asNobody(const std::function<int()>& body) {
    TempDir state;
    if (::chown(state.path().c_str(), Nobody, Nobody) != 0) return ChildEnd{77, 0};
    return RunInChild([&] {
        ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
        gid_t groups[] = {Modders};
        // The order matters: once setuid has given up root, setgroups and setgid would be refused.
        // Called by root, setuid changes the saved id as well, so there is no way back, and only a
        // child can do this without spoiling later tests.
        if (::setgroups(1, groups) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            return 77;
        return body();
    });
}

// An own file in a folder that takes no new file: any user can make one. Root, whom no folder
// refuses, saves it as the user nobody.
TEST_F(SaveFile, WhereTheRenameWouldChangeTheFileItIsWrittenInPlace) {
    const bool superuser = ::geteuid() == 0;
    const std::string file = path("level.tng");
    std::ofstream(file) << "old content, longer than the header";
    if (superuser) {
        ASSERT_EQ(::chown(file.c_str(), Nobody, Nobody), 0);
    }
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    const struct stat before = status(file);
    // No file can be created or renamed in the folder now, while the file itself stays writable
    // for its owner. Search permission remains, so the path can still be followed.
    ASSERT_EQ(::chmod(folder_.path().c_str(), 0555), 0);

    const int error = superuser ? asNobody([&] { return saveHeaderError(file); }).exitStatus
                                : saveHeaderError(file);
    // Given back before a check or skip can leave the test, so that the file in the folder can be
    // removed again.
    ASSERT_EQ(::chmod(folder_.path().c_str(), 0755), 0);
    if (superuser && error == 77) GTEST_SKIP() << "cannot become the user nobody here";

    EXPECT_EQ(error, 0);
    EXPECT_EQ(contents(file), Header);
    const struct stat after = status(file);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    EXPECT_EQ(filesInFolder(), 1);
}

// Only the superuser can make a file of another user; ctest lists this test on its own, so that
// it shows as skipped for anyone else.
TEST_F(SaveFile, AnotherUsersFileIsWrittenInPlaceAndKeepsItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to make files of other users";
    // In the first folder a rename by the child would succeed, but the new file would belong to
    // nobody and could not be given back to root. In the sticky one the rename itself is refused,
    // since only the owner of the file or of the folder may replace it.
    struct Case {
        const char* what;
        mode_t folderMode;
    } cases[] = {
        {"another user's group-writable file", 0777},
        {"another user's file in a sticky folder", 01777},
    };
    for (const Case& c : cases) {
        const std::string file = path("level.tng");
        std::ofstream(file) << "old content, longer than the header";
        ASSERT_EQ(::chmod(folder_.path().c_str(), c.folderMode), 0);
        // With root as owner and mode 0664, the child can write the file only through its extra
        // group.
        ASSERT_EQ(::chown(file.c_str(), 0, Modders), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
        ino_t inode = status(file).st_ino;

        ChildEnd end = asNobody([&] { return saveHeaderError(file); });
        if (end.exitStatus == 77) GTEST_SKIP() << "cannot become the user nobody here";

        EXPECT_EQ(end.exitStatus, 0) << c.what;
        EXPECT_EQ(contents(file), Header) << c.what;
        struct stat after = status(file);
        EXPECT_EQ(after.st_ino, inode) << c.what;
        EXPECT_EQ(after.st_uid, 0u) << c.what;
        EXPECT_EQ(after.st_gid, Modders) << c.what;
        EXPECT_EQ(after.st_mode & 07777, 0664u) << c.what;
        EXPECT_EQ(filesInFolder(), 1) << c.what;
        ::unlink(file.c_str());
    }
}

// Saves `document` over `target` again and again in a child until `stop` ends it, then checks
// that the target is the old or the new file and that nothing else is left in the folder.
class KilledSave : public SaveFile {
  protected:
    ChildEnd killDuringSaves(bool unnamed, const std::function<void(pid_t)>& stop) {
        std::ofstream(path("target.tng")) << "old";
        return RunInChild(
            [&] {
                // Set inside the child, so the test program keeps its own setting.
                UseUnnamedTemporaryFiles(unnamed);
                for (;;) SaveThingFile(path("target.tng"), document.entries, document.captions);
                return 0;
            },
            60, stop);
    }

    void expectOldOrNewAndNothingElse(const std::string& what) {
        std::string now = contents(path("target.tng"));
        // A target cut short or mixed would equal neither. Only the size is reported, as the
        // contents can run to 32 MiB.
        EXPECT_TRUE(now == "old" || now == newBytes) << what << ": " << now.size() << " bytes";
        EXPECT_EQ(filesInFolder(), 1) << what;
    }

    bool temporaryFileExists() const {
        bool found = false;
        DIR* dir = ::opendir(folder_.path().c_str());
        while (dirent* item = ::readdir(dir))
            found = found || std::strncmp(item->d_name, ".quillmere-", 11) == 0;
        ::closedir(dir);
        return found;
    }

    // 32 MiB make a save long enough for a signal to arrive while it is under way. Members are
    // initialized in the order of their declaration, so newBytes, computed from document, has to
    // stay below it.
    BigDocument document{32 << 20};
    std::string newBytes = document.bytes();
};

TEST_F(KilledSave, EndedByASignalLeavesNoNamedTemporaryFile) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ChildEnd end = killDuringSaves(false, [&](pid_t child) {
            // Waiting until a temporary file is seen aims the signal at a moment when there is
            // something to clean up. If none appears within 20 seconds the child is ended all the
            // same, so the test does not hang.
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!temporaryFileExists() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            ::kill(child, signal);
        });
        EXPECT_EQ(end.signal, signal) << "the signal still ends the program";
        expectOldOrNewAndNothingElse(strsignal(signal));
    }
}

TEST_F(KilledSave, KilledAtAnyMomentLeavesNoFileOfOurs) {
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 4; ++round) {
        // SIGKILL cannot be caught, so the child gets no chance to clean up, and this test
        // therefore turns unnamed files on. The delay is drawn anew each round and given in the
        // message, since it differs from run to run.
        int delay = std::uniform_int_distribution<int>(20, 400)(random);
        ChildEnd end = killDuringSaves(true, [&](pid_t child) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            ::kill(child, SIGKILL);
        });
        EXPECT_EQ(end.signal, SIGKILL);
        expectOldOrNewAndNothingElse("killed after " + std::to_string(delay) + " ms");
    }
}

}  // namespace
