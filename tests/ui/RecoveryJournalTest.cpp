// The journal of edits: whatever a kill or a damaged disk leaves of it replays to the document as
// one of its whole edits left it, never to another.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/RecoveryJournal.h"

using namespace Quillmere;

namespace {

struct Document {
    EntryList entries;
    VectorCaptionList captions;
    bool operator==(const Document& other) const {
        return entries == other.entries && captions.items() == other.captions.items();
    }
};

// A journal of a whole document and a few edits, with the document after each entry and where
// each entry ends.
struct Recorded {
    std::string journal;
    std::vector<Document> states;
    std::vector<std::size_t> ends;
};

Recorded Record() {
    Document document;
    for (const char* caption : {"XXXSectionStart", "NewThing Object", "XXXSectionEnd"})
        document.captions.append(caption);
    document.entries = {"XXXSectionStart North;", "NewThing Object;\r\nBeta;", "XXXSectionEnd;"};
    Recorded recorded;
    recorded.journal = std::string(Journal::Heading());
    Journal::AppendWhole(recorded.journal, document.entries, document.captions);
    recorded.states.push_back(document);
    recorded.ends.push_back(recorded.journal.size());
    const std::function<void(Document&, std::string&)> edits[] = {
        [](Document& d, std::string& j) {
            d.entries[1].Replace(22, 22, "z");
            Journal::AppendReplace(j, 1, 22, 0, "z");
        },
        [](Document& d, std::string& j) {
            d.entries[1].Replace(17, 22, std::string("\r\nwith\0NUL\n", 11));
            Journal::AppendReplace(j, 1, 17, 5, std::string("\r\nwith\0NUL\n", 11));
        },
        [](Document& d, std::string& j) {
            d.entries.insert(d.entries.begin() + 1, "NewThing Village;");
            d.captions.append("NewThing Village");
            d.captions.move(3, 1);
            Journal::AppendInsert(j, 1, "NewThing Village", "NewThing Village;");
        },
        [](Document& d, std::string& j) {
            d.entries.erase(d.entries.begin() + 2);
            d.captions.remove(2);
            Journal::AppendDelete(j, 2);
        },
    };
    for (const auto& edit : edits) {
        edit(document, recorded.journal);
        recorded.states.push_back(document);
        recorded.ends.push_back(recorded.journal.size());
    }
    return recorded;
}

Document Replayed(std::string_view journal, Journal::Replayed& replayed) {
    Document document;
    replayed = Journal::Replay(journal, document.entries, document.captions);
    return document;
}

TEST(RecoveryJournal, ACutJournalReplaysItsWholeEntriesAndTellsItWasCut) {
    const Recorded recorded = Record();
    for (std::size_t length = recorded.ends[0]; length <= recorded.journal.size(); ++length) {
        std::size_t whole = 0;
        while (whole + 1 < recorded.ends.size() && recorded.ends[whole + 1] <= length) ++whole;
        Journal::Replayed replayed;
        const Document document =
            Replayed(std::string_view(recorded.journal).substr(0, length), replayed);
        EXPECT_TRUE(document == recorded.states[whole]) << "cut at " << length;
        EXPECT_EQ(replayed.length, recorded.ends[whole]) << "cut at " << length;
        EXPECT_EQ(replayed.damaged, length != recorded.ends[whole]) << "cut at " << length;
    }
}

TEST(RecoveryJournal, AChangedByteStopsTheReplayBeforeTheEntryHoldingIt) {
    const Recorded recorded = Record();
    for (std::size_t at = recorded.ends[0]; at < recorded.journal.size(); ++at) {
        std::string journal = recorded.journal;
        journal[at] = static_cast<char>(journal[at] ^ 0x20);
        std::size_t whole = 0;
        while (recorded.ends[whole + 1] <= at) ++whole;
        Journal::Replayed replayed;
        const Document document = Replayed(journal, replayed);
        EXPECT_TRUE(document == recorded.states[whole]) << "byte " << at;
        EXPECT_TRUE(replayed.damaged) << "byte " << at;
    }
}

TEST(RecoveryJournal, AJournalWithoutAWholeBaseIsRefused) {
    const Recorded recorded = Record();
    for (std::size_t length : {std::size_t{0}, Journal::Heading().size(), recorded.ends[0] - 1}) {
        Document document;
        EXPECT_THROW(Journal::Replay(std::string_view(recorded.journal).substr(0, length),
                                     document.entries, document.captions),
                     std::runtime_error)
            << length;
    }
    EXPECT_FALSE(Journal::BaseFile(recorded.journal)) << "the whole document is its base";
    std::string onFile(Journal::Heading());
    const FileIdentity file{1, 2, 3, 4, 5};
    Journal::AppendFileBase(onFile, file);
    EXPECT_EQ(Journal::BaseFile(onFile), file);
}

// An edit that does not fit the document (a journal of another document) changes nothing.
TEST(RecoveryJournal, AnEditThatDoesNotFitTheDocumentStopsTheReplay) {
    for (const std::function<void(std::string&)>& edit :
         std::vector<std::function<void(std::string&)>>{
             [](std::string& j) { Journal::AppendReplace(j, 3, 0, 0, "x"); },
             [](std::string& j) { Journal::AppendReplace(j, 0, 20, 5, "x"); },
             [](std::string& j) { Journal::AppendDelete(j, 1); },
             [](std::string& j) { Journal::AppendInsert(j, 2, "NewThing A", "NewThing A;"); }}) {
        std::string journal(Journal::Heading());
        EntryList entries = {"XXXSectionStart North;"};
        VectorCaptionList captions;
        captions.append("XXXSectionStart");
        Journal::AppendWhole(journal, entries, captions);
        edit(journal);
        Journal::Replayed replayed;
        const Document document = Replayed(journal, replayed);
        EXPECT_EQ(document.entries, entries);
        EXPECT_TRUE(replayed.damaged);
    }
}

}  // namespace
