#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "document/Editing.h"
#include "document/FindNext.h"

using namespace Quillmere;

namespace {

using namespace std::string_literals;

// Records what the search showed, in order: entry indices, or -1 for the information box; and
// the bytes selected in each shown entry ({0, 0} when none).
class RecordingView : public FindView {
  public:
    // Adds an empty range for the entry, which ShowFoundText then overwrites. It therefore has to
    // be called first, or found.back() would have no element to refer to.
    void ShowEntry(int k) override {
        shown.push_back(k);
        found.emplace_back(0, 0);
    }
    void ShowFoundText(std::size_t from, std::size_t to) override { found.back() = {from, to}; }
    // Adds to shown but not to found, so after an information box the two lists differ in length.
    void ShowInformation(const std::string& text) override {
        shown.push_back(-1);
        information = text;
    }
    void SetPaneReadOnly(bool readOnly) override { paneReadOnly = readOnly; }
    void ShowFindDialog() override { ++dialogShown; }

    std::vector<int> shown;
    std::vector<std::pair<std::size_t, std::size_t>> found;
    std::string information;
    bool paneReadOnly = false;
    int dialogShown = 0;
};

class Search : public ::testing::Test {
  protected:
    void load(const std::vector<std::string>& texts) {
        entries.assign(texts.begin(), texts.end());
        captions.clear();
        for (const std::string& text : texts) captions.append(text.substr(0, text.find(';')));
    }
    std::vector<int> press(const std::string& text, int times) {
        view.shown.clear();
        view.found.clear();
        for (int i = 0; i < times; ++i) FindNext(entries, captions, state, view, text);
        return view.shown;
    }

    EntryList entries;
    VectorCaptionList captions;
    SearchState state;
    RecordingView view;
};

TEST(Match, FoldsOnlyAToZAndStopsAtNul) {
    // \xC9 and \xE9 differ by 32, just as A and a do, so folding by that bit alone would wrongly
    // match them. A text that is empty, or empty up to its first NUL, matches nothing.
    struct Case {
        std::string entry;
        std::string text;
        bool matches;
    } cases[] = {
        {"NewThing Object;", "newthing", true},
        {"NewThing Object;", "NEWTHING", true},
        {"line one\r\nSecond LINE", "second line", true},
        {"Caf\xC9", "caf\xE9", false},  // accented letters are not folded
        {"abc", "", false},
        {"abc\0def"s, "def", false},
        {"abcdef", "abc\0zzz"s, true},
        {"abc", "\0"s, false},
    };
    for (const Case& c : cases) EXPECT_EQ(EntryMatches(c.entry, c.text), c.matches) << c.text;
}

TEST(Match, EveryByteFoldsAsAToZAloneAtEveryOffset) {
    // The entry is folded many bytes at a time; each byte value must fold (or not) wherever it
    // lies in a run and in the tail after the last whole run.
    for (int value = 1; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        const char folded = (value >= 'A' && value <= 'Z') ? static_cast<char>(value + 32) : byte;
        const char other = (value >= 'a' && value <= 'z') ? static_cast<char>(value - 32) : byte;
        // The lengths lie around a run of 32 bytes: below it, exactly on it, one past it, and two
        // runs with a tail of 6. The longest is sampled at every seventh offset to keep the loops
        // short.
        for (std::size_t length : {1u, 31u, 32u, 33u, 70u}) {
            for (std::size_t at = 0; at < length; at += (length > 40 ? 7 : 1)) {
                std::string entry(length, '.');
                entry[at] = byte;
                // The text is the entry's start up to and including the byte under test, which is
                // then put in the other case. For value 65, entry A is searched with a, and again
                // with the folded a.
                std::string text = entry.substr(0, at + 1);
                text[at] = other;
                EXPECT_TRUE(EntryMatches(entry, text)) << value << " " << length << " " << at;
                std::string lower = text;
                lower[at] = folded;
                EXPECT_TRUE(EntryMatches(entry, lower)) << value << " " << length << " " << at;
                if (folded == byte && other == byte) {
                    text[at] = static_cast<char>(value ^ 0x20);  // the other case of a non-letter
                    // Two values would spoil the check. 14 turns into a dot, and a text of dots
                    // alone can occur elsewhere in the entry; a space turns into NUL, which cuts
                    // the text down to the dots before it.
                    if (text[at] != '.' && text[at] != '\0') {
                        EXPECT_FALSE(EntryMatches(entry, text)) << value << " " << length;
                    }
                }
            }
        }
    }
}

TEST(Match, FindsTextsAcrossTheBlocksALongEntryIsReadIn) {
    std::string longText(70000, 'q');
    // Blocks end at multiples of 65536: 65530 and 131070 put the eight bytes across such an end,
    // 65536 starts right on one, and 199990 lies near the end of the entry.
    for (std::size_t at : {0u, 65530u, 65536u, 131070u, 199990u}) {
        std::string entry(200000, 'a');
        entry.replace(at, 8, "NeedleXY");
        EXPECT_TRUE(EntryMatches(entry, "needlexy")) << at;
        EXPECT_FALSE(EntryMatches(entry, "needlexz")) << at;
    }
    // The text is itself longer than a block and matches at offset 1.
    EXPECT_TRUE(EntryMatches("x" + longText + "x", longText));
    EXPECT_FALSE(EntryMatches(longText, longText + "q"));
}

TEST_F(Search, TwoHitsOfFiveShowFirstSecondThenWrapToTheFirst) {
    load({"a;", "hit one;", "b;", "HIT two;", "c;"});
    EXPECT_EQ(press("hit", 1), (std::vector<int>{1}));
    EXPECT_EQ(press("hit", 1), (std::vector<int>{3}));
    EXPECT_EQ(press("hit", 1), (std::vector<int>{1}));  // the wrap, at the end of the third press
    // The wrap leaves the position just after the first hit at 1, so the next press goes on to
    // entry 3 instead of showing entry 1 again.
    EXPECT_EQ(state.SearchPos, 2);
    EXPECT_EQ(press("hit", 1), (std::vector<int>{3}));
}

TEST(Match, FindsTheFirstOccurrenceInAnyBlock) {
    const struct {
        std::string entry;
        std::string text;
        std::size_t at;
    } cases[] = {
        {"NewThing Object;", "THING", 3},
        {"ab AB ab", "Ab", 0},
        {"xx\r\nStartX;\r\nStartx;", "startx", 4},
        {"abc", "abc\0zzz"s, 0},
        {"abc", "abd", std::string::npos},
        {std::string(65534, '.') + "Needle", "needle", 65534},         // across a block's end
        {std::string(65536, '.') + "needle needle", "NEEDLE", 65536},  // in the second block
    };
    for (const auto& c : cases) EXPECT_EQ(TextMatcher(c.text).find(c.entry), c.at) << c.text;
}

TEST_F(Search, AHitSelectsTheTextsFirstOccurrenceInItsEntry) {
    load({"a;", "NewThing x;\r\nScriptName \"Hit\";\r\nhit;", "hit;", "z;"});
    EXPECT_EQ(press("HIT", 3), (std::vector<int>{1, 2, 1}));  // the third press wraps
    using Range = std::pair<std::size_t, std::size_t>;
    // Ranges are byte offsets with the end excluded. The first line takes 13 bytes with its break,
    // and ScriptName, a space and a quote take 12 more, which puts Hit at 25 to 28. The later hit;
    // in the same entry is not selected.
    EXPECT_EQ(view.found, (std::vector<Range>{{25, 28}, {0, 3}, {25, 28}}));
}

TEST_F(Search, AWrapToAFirstHitThatNoLongerHoldsTheTextSelectsNothing) {
    load({"a;", "hit;", "z;"});
    press("hit", 1);
    // The wrap goes back to the remembered index 1 without requiring that the entry still matches,
    // so the entry is shown with an empty range.
    entries[1] = "changed;";
    EXPECT_EQ(press("hit", 1), (std::vector<int>{1}));
    EXPECT_EQ(view.found, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 0}}));
}

TEST_F(Search, AHitOnlyInTheLastEntryShowsItAgainOnEveryPress) {
    load({"a;", "b;", "last one;"});
    EXPECT_EQ(press("LAST", 3), (std::vector<int>{2, 2, 2}));
    // The position is back at 0 rather than past the end at 3, so another press scans from the top
    // and comes to entry 2 again.
    EXPECT_EQ(state.SearchPos, 0);
}

TEST_F(Search, NoHitAtAllShowsTheEndOfListMessageWithTheTextQuoted) {
    load({"a;", "b;"});
    EXPECT_EQ(press("zz", 1), (std::vector<int>{-1}));
    EXPECT_EQ(view.information,
              "You reached the end of the list.\r\nNo result were found for \"zz\".");
    EXPECT_EQ(press("zz", 1), (std::vector<int>{-1}));
}

TEST_F(Search, ANewTextEvenInAnotherCaseRestartsAtTheTopWithFreshCounters) {
    load({"x;", "ab;", "Ab;", "y;"});
    EXPECT_EQ(press("ab", 2), (std::vector<int>{1, 2}));
    // Matching ignores case but the comparison with the last text does not. AB therefore counts as
    // new and starts at entry 1, where a continued search would have wrapped.
    EXPECT_EQ(press("AB", 1), (std::vector<int>{1}));
    EXPECT_EQ(state.FirstHitIndex, 1);
    EXPECT_EQ(state.HitCount, 1);
    EXPECT_EQ(state.LastFindText, "AB");
}

TEST_F(Search, ClosingTheDialogRestartsAtTheTopButKeepsTheFirstHit) {
    load({"x;", "ab;", "y;", "ab;", "z;"});
    BeginFind(state, view);
    EXPECT_EQ(state.SearchActive, 1);
    EXPECT_TRUE(view.paneReadOnly);
    press("ab", 2);
    EndFind(state, view);
    EXPECT_EQ(state.SearchActive, 0);
    EXPECT_FALSE(view.paneReadOnly);
    // The text stays remembered, so the next press is not a new search by its text; it is the
    // position of 0 that makes it start at the top.
    EXPECT_EQ(state.SearchPos, 0);
    EXPECT_EQ(state.HitCount, 0);
    EXPECT_EQ(state.FirstHitIndex, 1);
    EXPECT_EQ(state.LastFindText, "ab");
    EXPECT_EQ(press("ab", 1), (std::vector<int>{1}));
}

TEST_F(Search, AWrapToADeletedFirstHitShowsNothingThenStartsAfresh) {
    load({"a;", "b;", "c;", "ab;", "x;"});
    press("b", 2);  // hits 1 and 3
    // The entries shrink behind the search's back.
    entries.resize(1);
    captions.clear();
    captions.append("a");
    // Set by hand so that the next press scans the one entry left. Without this the position would
    // lie past the end, the case of the next test.
    state.SearchPos = 0;
    // The scan finds nothing and the remembered first hit, 1, is outside a list of one, so neither
    // an entry nor the box is shown. The press only resets the counters, and the one after it
    // gives the message.
    EXPECT_EQ(press("b", 1), (std::vector<int>{}));
    EXPECT_EQ(state.FirstHitIndex, -1);
    EXPECT_EQ(state.HitCount, 0);
    EXPECT_EQ(press("b", 1), (std::vector<int>{-1}));
}

TEST_F(Search, APositionPastTheLastCaptionDoesNothingUntilTheTextChanges) {
    load({"ab;", "cd;", "ef;", "x;"});
    press("cd", 1);
    entries.resize(1);
    captions.clear();
    captions.append("ab");
    // The hit at 1 left the position at 2, beyond the single caption. Not even the message
    // appears, however often the same text is searched, until a new text sets the position back to
    // the top.
    EXPECT_EQ(press("cd", 3), (std::vector<int>{}));
    EXPECT_EQ(press("AB", 1), (std::vector<int>{0}));
}

}  // namespace
