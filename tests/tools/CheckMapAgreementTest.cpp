// check and map read the same own UID for every thing: over the fuzz corpus, generated levels
// and files of tangled groups.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ThingFileGenerator.h"
#include "document/ThingFile.h"
#include "tools/Check.h"
#include "tools/Map.h"

using namespace Quillmere;

namespace {

// Each thing's caption and own UID ("-" for none), one a line, in file order.
class ThingSink : public FindingSink {
  public:
    void report(const Finding&) override {}
    void thing(std::uint64_t, const std::string& caption, const std::string* uid) override {
        // The map leaves out the things whose caption reads as a section marker's.
        if (!lineHasWord(caption, SectionWord))
            things += caption + ": " + (uid && !uid->empty() ? *uid : "-") + "\n";
    }
    std::string things;
};

std::string checkedThings(const std::string& bytes) {
    const std::vector<std::string> names = {"f"};
    UidRegistry uids;
    ThingSink sink;
    ThingChecker checker(0, names, uids, sink);
    checker.feed(bytes);
    checker.finish();
    return sink.things;
}

std::string mappedThings(const std::string& bytes) {
    EntryList entries;
    VectorCaptionList captions;
    ReadThingBytes(bytes, entries, captions);
    bool found = false;
    std::string things;
    for (const MapThing& thing : CollectThings(entries, captions, std::nullopt, found))
        things += thing.caption + ": " + (thing.uid.empty() ? "-" : thing.uid) + "\n";
    return things;
}

std::string generated(std::size_t bytes) {
    std::FILE* file = std::tmpfile();
    WriteThingFile(file, bytes);
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
    return text;
}

TEST(CheckAndMap, AgreeOnEveryThingsOwnUid) {
    std::vector<std::pair<std::string, std::string>> files = {
        // Things whose `UID` lines group lines before them could hide from one reading only.
        {"tangled groups",
         "Version 2;\r\nXXXSectionStart A;\r\nNewThing Object;\r\nUID 5;\r\nEndThing;\r\n"
         "NewThing Object;\r\nStartX;\r\nEndY;\r\nUID 5;\r\nEndThing;\r\n"
         "NewThing Object;\r\nEndY;\r\nStartX;\r\nUID 6;\r\nEndX;\r\nUID 7;\r\nEndThing;\r\n"
         "NewThing Object;\r\nStartA;\r\nStartB;\r\nEndA;\r\nUID 8;\r\nEndB;\r\nUID ;\r\n"
         "NewThing Object;\r\nStartA;\r\nEndThing;\r\nUID 9;\r\n"
         "NewThing Object;\r\nUID\r 10;\nUID 11;\r\nXXXSectionEnd;\r\n"},
        {"generated 64 KB", generated(1 << 16)},
        {"generated 1 MB", generated(1 << 20)},
    };
    for (const auto& entry :
         std::filesystem::directory_iterator(QUILLMERE_FIXTURES "/../../fuzz/corpus")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        files.emplace_back(entry.path().filename().string(), bytes.str());
    }
    for (const auto& [name, bytes] : files) {
        const std::string checked = checkedThings(bytes);
        EXPECT_EQ(checked, mappedThings(bytes)) << name;
        if (name.starts_with("generated")) {
            EXPECT_GT(checked.size(), 1000u) << name;
        }
    }
}

}  // namespace
