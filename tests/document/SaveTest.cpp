#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "document/Errors.h"
#include "document/ThingFile.h"
#include "tests/support/TempDir.h"

namespace {

// A fresh empty folder per test.
class SaveFile : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return folder_.file(name); }
    static std::string contents(const std::string& path) { return TempDir::Read(path); }

    int filesInFolder() const {
        std::filesystem::directory_iterator items(folder_.path());
        return static_cast<int>(std::distance(begin(items), end(items)));
    }

    TempDir folder_;
};

TEST_F(SaveFile, WritesTheHeaderThenEveryNonEmptyEntryWithAnEmptyLine) {
    EntryList entries{"XXXSectionStart a;", "", "NewThing B;\r\nx;", "XXXSectionEnd;"};
    VectorCaptionList captions;
    for (const char* caption : {"XXXSectionStart", "NewThing C", "NewThing B", "XXXSectionEnd"})
        captions.append(caption);
    SaveThingFile(path("out.tng"), entries, captions);
    EXPECT_EQ(contents(path("out.tng")),
              "Version 2;\r\n\r\nXXXSectionStart a;\r\n\r\nNewThing B;\r\nx;\r\n\r\n"
              "XXXSectionEnd;\r\n\r\n");

    SaveThingFile(path("empty.tng"), EntryList{}, VectorCaptionList{});
    EXPECT_EQ(contents(path("empty.tng")), "Version 2;\r\n\r\n");
}

TEST_F(SaveFile, KeepsPermissionsAndReplacesTheFileALinkPointsTo) {
    std::ofstream(path("real.tng")) << "old";
    ASSERT_EQ(::chmod(path("real.tng").c_str(), 0640), 0);
    ASSERT_EQ(::symlink("real.tng", path("link.tng").c_str()), 0);

    SaveThingFile(path("link.tng"), EntryList{}, VectorCaptionList{});

    struct stat link {
    }, real{};
    ASSERT_EQ(::lstat(path("link.tng").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    ASSERT_EQ(::stat(path("real.tng").c_str(), &real), 0);
    EXPECT_EQ(real.st_mode & 07777, 0640u);
    EXPECT_EQ(contents(path("real.tng")), "Version 2;\r\n\r\n");
    EXPECT_EQ(filesInFolder(), 2);
}

TEST_F(SaveFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    std::ofstream(path("keep.tng")) << "precious";
    EntryList entries{"NewThing A;\r\n" + std::string(1 << 16, 'x')};
    VectorCaptionList captions;
    captions.append("NewThing A");

    // A file size limit makes the write itself fail halfway, as a full disk would.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(SaveThingFile(path("keep.tng"), entries, captions), InOutError);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(contents(path("keep.tng")), "precious");
    EXPECT_EQ(filesInFolder(), 1);
}

TEST_F(SaveFile, WhatIsNotARegularFileIsWrittenInPlace) {
    ASSERT_EQ(::mkfifo(path("pipe.tng").c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = contents(path("pipe.tng")); });
    SaveThingFile(path("pipe.tng"), EntryList{}, VectorCaptionList{});
    reader.join();
    EXPECT_EQ(received, "Version 2;\r\n\r\n");
    struct stat info {};
    ASSERT_EQ(::lstat(path("pipe.tng").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(filesInFolder(), 1);
}

TEST_F(SaveFile, AReadOnlyFileIsRefusedAndKept) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
    std::ofstream(path("locked.tng")) << "locked";
    ASSERT_EQ(::chmod(path("locked.tng").c_str(), 0444), 0);
    try {
        SaveThingFile(path("locked.tng"), EntryList{}, VectorCaptionList{});
        ADD_FAILURE() << "saved over a read-only file";
    } catch (const InOutError& error) {
        EXPECT_EQ(error.code(), 5);
    }
    EXPECT_EQ(contents(path("locked.tng")), "locked");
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
            SaveThingFile(c.target, EntryList{}, VectorCaptionList{});
            ADD_FAILURE() << "no error for " << c.target;
        } catch (const InOutError& error) {
            EXPECT_STREQ(error.what(), c.text) << c.target;
        }
    }
    EXPECT_EQ(filesInFolder(), 1);
}

}  // namespace
