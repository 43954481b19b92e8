#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "document/Editing.h"
#include "document/ThingFile.h"
#include "rtl/Errors.h"

using namespace Quillmere;

namespace {

using Lines = std::vector<std::string>;

// Entry k's whole text typed over with `text`, as the pane edits it where it lives.
void storeText(EntryList& entries, EditState& state, int k, std::string_view text) {
    if (k < 0) return;
    LineText& entry = entries.at(static_cast<std::size_t>(k));
    entry.Replace(0, entry.Size(), text);
    EntryEdited(entries, state, k);
}

// North (entries 0-3) and South (4-6), each with things between start and end.
class EditDocument : public ::testing::Test {
  protected:
    void SetUp() override {
        // ReadThingBytes adds to what the lists already hold, so a test that calls SetUp again has
        // to clear both lists first. The line a; belongs to the NewThing line before it, which is
        // why these bytes give seven entries and not eight.
        ReadThingBytes(
            "Version 2;\r\nXXXSectionStart North;\r\nNewThing A;\r\na;\r\nNewThing B;\r\n"
            "XXXSectionEnd;\r\nXXXSectionStart South;\r\nNewThing C;\r\nXXXSectionEnd;\r\n",
            entries, captions);
    }

    EntryList entries;
    VectorCaptionList captions;
    EditState state;
    // Entry index of each listed section, by row: {0, 4} for the document read in SetUp. It holds
    // positions, not names, so a change to the entries can leave it out of date.
    std::vector<int> sectionEntryIndex;
};

TEST_F(EditDocument, SelectingTakesTheSnapshotAndMakesSectionMarkersReadOnly) {
    EntryView thing = SelectEntry(entries, captions, state, 1);
    EXPECT_EQ(&thing.text, &entries[1]) << "the entry itself, to be shown, not a copy";
    EXPECT_FALSE(thing.readOnly);
    EXPECT_EQ(state.EntrySnapshot, entries[1].Revision());

    EntryView marker = SelectEntry(entries, captions, state, 3);
    EXPECT_TRUE(marker.readOnly);
    EXPECT_EQ(state.EntrySnapshot, entries[3].Revision());

    EXPECT_THROW(SelectEntry(entries, captions, state, -1), ListIndexError);
    EXPECT_THROW(SelectEntry(entries, captions, state, 7), ListIndexError);
    EXPECT_EQ(state.EntrySnapshot, entries[3].Revision());
}

TEST_F(EditDocument, StoringTextSetsModifiedOnlyWhenItDiffersAndNeverClearsIt) {
    SelectEntry(entries, captions, state, 1);
    storeText(entries, state, 1, "NewThing A;\r\na;");
    EXPECT_EQ(state.Modified, 0);
    storeText(entries, state, 1, "NewThing A;\r\nab;");
    EXPECT_EQ(entries[1], "NewThing A;\r\nab;");
    EXPECT_EQ(state.Modified, 1);
    storeText(entries, state, 1, "NewThing A;\r\na;");  // typed back: still modified
    EXPECT_EQ(state.Modified, 1);

    EditState fresh;
    EntryList before = entries;
    storeText(entries, fresh, -1, "typed with nothing selected");
    EXPECT_EQ(entries, before);
    EXPECT_EQ(fresh.Modified, 0);
}

TEST_F(EditDocument, AnEditInPlaceSetsModifiedAsAByteCompareWithTheSnapshotWould) {
    SelectEntry(entries, captions, state, 1);  // "NewThing A;\r\na;"
    const struct {
        std::size_t from, removed;
        const char* inserted;
        const char* after;
        int modified;
    } steps[] = {
        {13, 1, "a", "NewThing A;\r\na;", 0},  // the same byte again
        {13, 1, "b", "NewThing A;\r\nb;", 1},  // as long, but another byte
        {13, 1, "a", "NewThing A;\r\na;", 1},  // back: still modified
        {15, 0, "\r\nc", "NewThing A;\r\na;\r\nc", 1},
    };
    for (const auto& step : steps) {
        entries[1].Replace(step.from, step.from + step.removed, step.inserted);
        EntryEdited(entries, state, 1);
        EXPECT_EQ(entries[1], step.after);
        EXPECT_EQ(state.Modified, step.modified) << step.after;
    }
    EditState fresh;
    SelectEntry(entries, captions, fresh, 2);
    SelectEntry(entries, captions, fresh, 1);
    entries[2].Replace(0, 0, "x");
    EntryEdited(entries, fresh, 2);
    EXPECT_EQ(fresh.Modified, 1) << "measured against its own snapshot, not another entry's";
    EXPECT_THROW(EntryEdited(entries, fresh, 9), ListIndexError);
    EditState none;
    EntryEdited(entries, none, -1);
    EXPECT_EQ(none.Modified, 0) << "nothing selected, nothing noted";
}

TEST_F(EditDocument, DeleteRemovesThingsAndRefusesSectionMarkers) {
    EXPECT_FALSE(DeleteEntry(entries, captions, 0));
    EXPECT_FALSE(DeleteEntry(entries, captions, 3));
    EXPECT_EQ(entries.size(), 7u);

    EXPECT_TRUE(DeleteEntry(entries, captions, 2));
    EXPECT_EQ(captions.items(), (Lines{"XXXSectionStart", "NewThing A", "XXXSectionEnd",
                                       "XXXSectionStart", "NewThing C", "XXXSectionEnd"}));
    EXPECT_EQ(entries[2], "XXXSectionEnd;");

    ReadThingBytes("NewThing Z;\r\n", entries, captions);  // a thing as the last caption
    EXPECT_TRUE(DeleteEntry(entries, captions, 6));
    EXPECT_EQ(captions.count(), 6);
    EXPECT_EQ(entries.size(), 6u);
    // DeleteEntry is given no EditState, so recording that the document changed is left to its
    // caller.
    EXPECT_EQ(state.Modified, 0);
    EXPECT_THROW(DeleteEntry(entries, captions, -1), ListIndexError);
}

TEST_F(EditDocument, SectionsAreListedByNameFromEntryTexts) {
    // The caption of entry 2 still says NewThing B, yet the entry is listed, because its text
    // holds the marker. The name is what remains without the marker, the first space and the first
    // semicolon. Here that space is the one in NewThing B, so both spaces before "typed" stay.
    entries[2] = "NewThing B;\r\nXXXSectionStart  typed by hand;";
    EXPECT_EQ(ListSections(entries, captions, sectionEntryIndex),
              (Lines{"North", "NewThingB\r\n  typed by hand;", "South"}));
    EXPECT_EQ(sectionEntryIndex, (std::vector<int>{0, 2, 4}));

    // Without a section the call has to empty the index table too, which still holds three rows
    // from the listing above.
    EntryList none{"NewThing A;"};
    VectorCaptionList one;
    one.append("NewThing A");
    EXPECT_TRUE(ListSections(none, one, sectionEntryIndex).empty());
    EXPECT_TRUE(sectionEntryIndex.empty());
}

// Every caller takes names and captions from these two, so they are the window's.
TEST(EntryNames, SectionNamesAndCaptionsFollowTheirRules) {
    const struct {
        std::string text, name;
    } names[] = {{"XXXSectionStart North;", "North"},
                 {"XXXSectionStart  North;", " North"},
                 {"XXXSectionStart A;B;", "AB;"},
                 {"pre XXXSectionStart x y;", "pre x y"},
                 {"XXXSectionStart", ""}};
    for (const auto& c : names) EXPECT_EQ(SectionName(c.text), c.name) << c.text;

    // A marker counts anywhere in the line and is then the whole caption. In the last pair it
    // stands behind a NUL and does not count, yet the bytes after the NUL are kept and only the
    // semicolon goes, 27 bytes to 26. The lengths are spelled out because a string made from the
    // bare literal would end at the NUL.
    const struct {
        std::string line, caption;
    } captions[] = {{"XXXSectionStart North;", "XXXSectionStart"},
                    {"abcXXXSectionEnd;", "XXXSectionEnd"},
                    {"XXXSectionMiddle;", "XXXSection"},
                    {"NewThing A;B;", "NewThing AB;"},
                    {"NewThing Object", "NewThing Object"},
                    {std::string("NewThing A;\0XXXSectionStart", 27),
                     std::string("NewThing A\0XXXSectionStart", 26)}};
    for (const auto& c : captions) EXPECT_EQ(EntryCaption(c.line), c.caption) << c.line;
    EXPECT_EQ(ThingCaption(std::string("NewThing A;B;")), "NewThing AB;");
}

TEST_F(EditDocument, InsertingPutsTheNewThingDirectlyAfterTheSectionStart) {
    ListSections(entries, captions, sectionEntryIndex);
    // Row 1 leads to entry 4, so the new thing becomes entry 5. South has to come before North
    // here: the table is not listed again, and a thing put in at 1 would move South to 5 while row
    // 1 still said 4.
    EXPECT_EQ(InsertNewThing(entries, captions, state, sectionEntryIndex, 1, "Village"), 5);
    EXPECT_EQ(entries[5], "NewThing Village;");
    EXPECT_EQ(captions.get(5), "NewThing Village");
    EXPECT_EQ(entries[6], "NewThing C;");
    EXPECT_EQ(state.Modified, 1);

    EXPECT_EQ(InsertNewThing(entries, captions, state, sectionEntryIndex, 0, "Dead Creature"), 1);
    EXPECT_EQ(captions.items(), (Lines{"XXXSectionStart", "NewThing Dead Creature", "NewThing A",
                                       "NewThing B", "XXXSectionEnd", "XXXSectionStart",
                                       "NewThing Village", "NewThing C", "XXXSectionEnd"}));
    EXPECT_EQ(entries.size(), 9u);
}

TEST_F(EditDocument, InsertingOutsideTheListsThrowsAndChangesNothing) {
    EntryList before = entries;
    // In order: no rows at all, a row below and a row above a table of one, then rows whose entry
    // index, 40 or -1, lies outside the seven entries.
    const struct {
        std::vector<int> rows;
        int s;
    } cases[] = {{{}, 0}, {{0}, -1}, {{0}, 1}, {{40}, 0}, {{-1}, 0}};
    for (const auto& c : cases) {
        EXPECT_THROW(InsertNewThing(entries, captions, state, c.rows, c.s, "Marker"),
                     ListIndexError);
    }
    EXPECT_EQ(entries, before);
    EXPECT_EQ(captions.count(), 7);
    EXPECT_EQ(state.Modified, 0);
}

// The chooser is filled from North (entry 0) and South (entry 4), or from two sections both
// called South; then the main window changes the document, and Go checks the chosen row. A
// moved section is found again by its name and its place among the sections of that name; a
// section whose start was edited away or renamed is gone.
TEST_F(EditDocument, AChosenSectionStandsUntilTheDocumentMovesOrRenamesIt) {
    // Only the chosen row is judged: with North's start edited, South still stands and the rows
    // keep the outdated North. When the choice does not stand, the rows are listed anew and row
    // says where the section is now, or -1. Deleting entry 1 moves South from 4 to 3, so it does
    // not stand although its row is still 1.
    const struct {
        const char* name;
        bool twoSouths;
        int deleted;  // caption deleted, or -1
        int edited;   // entry given editedText, or -1
        const char* editedText;
        int kept;  // entries and captions kept, 0 for all
        int chosen;
        bool stands;
        Lines rows;  // afterwards
        int row;     // afterwards
    } cases[] = {
        {"nothing changed", false, -1, -1, "", 0, 1, true, {"North", "South"}, 1},
        {"thing deleted after it", false, 5, -1, "", 0, 1, true, {"North", "South"}, 1},
        {"other start edited", false, -1, 0, "NewThing X;", 0, 1, true, {"North", "South"}, 1},
        {"thing deleted before it", false, 1, -1, "", 0, 1, false, {"North", "South"}, 1},
        {"own start edited", false, -1, 0, "NewThing X;", 0, 0, false, {"South"}, -1},
        {"renamed", false, -1, 4, "XXXSectionStart West;", 0, 1, false, {"North", "West"}, -1},
        {"second of one name", true, 1, -1, "", 0, 1, false, {"South", "South"}, 1},
        {"past the lists' end", false, -1, -1, "", 2, 1, false, {"North"}, -1},
    };
    for (const auto& c : cases) {
        entries.clear();
        captions.clear();
        SetUp();
        if (c.twoSouths) entries[0] = "XXXSectionStart South;";
        // The rows must be taken before the document changes below, or there would be no
        // difference for the check to find.
        Lines rows = ListSections(entries, captions, sectionEntryIndex);
        if (c.deleted >= 0) DeleteEntry(entries, captions, c.deleted);
        if (c.edited >= 0) entries[static_cast<std::size_t>(c.edited)] = c.editedText;
        if (c.kept > 0) {
            entries.resize(static_cast<std::size_t>(c.kept));
            while (captions.count() > c.kept) captions.remove(c.kept);
        }
        int row = c.chosen;
        EXPECT_EQ(ChosenSectionStands(entries, captions, rows, sectionEntryIndex, row), c.stands)
            << c.name;
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_EQ(row, c.row) << c.name;
        EXPECT_EQ(sectionEntryIndex.size(), rows.size()) << c.name;
    }
    // The -1 that the check itself gives for a lost section is not accepted as a choice.
    Lines rows;
    int none = -1;
    EXPECT_THROW(ChosenSectionStands(entries, captions, rows, sectionEntryIndex, none),
                 ListIndexError);
}

}  // namespace
