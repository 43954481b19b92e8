// The rules of a thing file's lines, a table for each.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "syntax/ThingSyntax.h"

using namespace Quillmere;

using namespace std::string_literals;

namespace {

TEST(ThingSyntax, WhichLineOpensAnEntry) {
    const struct {
        std::string line;
        EntryKind kind;
    } cases[] = {
        {"XXXSectionStart North;", EntryKind::Section},
        {"XXXSectionEnd;", EntryKind::Section},
        {"XXXSectionStartFoo", EntryKind::Section},   // the word anywhere
        {"NewThing XXXSection", EntryKind::Section},  // a section before a thing
        {"abcNewThingxyz", EntryKind::Thing},
        {"NewThing AICreature;", EntryKind::Thing},
        {"newthing Object;", EntryKind::None},  // case-sensitive
        {"xxxsection", EntryKind::None},
        {"XXX", EntryKind::None},
        {"UID 5;", EntryKind::None},
        {"", EntryKind::None},
        {"a\0NewThing Object;"s, EntryKind::None},  // the words count before a NUL
        {"NewThing\0XXXSection"s, EntryKind::Thing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EntryOpenedBy(textBeforeNul(c.line)), c.kind) << c.line;
        EXPECT_EQ(lineHasWord(c.line, SectionWord), c.kind == EntryKind::Section) << c.line;
    }
    // A caller that knows the letters are missing skips the search.
    EXPECT_EQ(EntryOpenedBy("XXXSection NewThing", false, true), EntryKind::Thing);
    EXPECT_EQ(EntryOpenedBy("XXXSection NewThing", false, false), EntryKind::None);
}

TEST(ThingSyntax, SectionKindsAndNames) {
    const struct {
        std::string head;
        SectionKind kind;
        std::string name;
    } cases[] = {
        {"XXXSectionStart North;", SectionKind::Start, "North"},
        {"XXXSectionStart  North;", SectionKind::Start, " North"},
        {"XXXSectionEnd XXXSectionStart b", SectionKind::Start, "XXXSectionEnd b"},
        {"XXXSectionXXXSectionEnd a", SectionKind::End, "XXXSectionXXXSectionEnda"},
        {"XXXSectionEnd;", SectionKind::End, "XXXSectionEnd"},
        {"XXXSection odd;", SectionKind::Other, "XXXSectionodd"},
        {"XXXSectionStartA;B;", SectionKind::Start, "AB;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SectionKindOf(c.head), c.kind) << c.head;
        EXPECT_EQ(SectionName(c.head), c.name) << c.head;
    }
}

TEST(ThingSyntax, GroupLines) {
    const struct {
        std::string line;
        GroupLineKind kind;
        std::string name;
    } cases[] = {
        {"StartCTCPhysicsStandard;", GroupLineKind::Start, "CTCPhysicsStandard"},
        {" \tEndOwner; \t", GroupLineKind::End, "Owner"},
        {"EndThing;", GroupLineKind::EndThing, ""},
        {"  EndThing;", GroupLineKind::EndThing, ""},
        {"Start_9;", GroupLineKind::Start, "_9"},
        {"Start;", GroupLineKind::None, ""},  // no name
        {"End;", GroupLineKind::None, ""},
        {"StartA B;", GroupLineKind::None, ""},  // a name is one word
        {"StartA", GroupLineKind::None, ""},     // no ';'
        {"StartA;;", GroupLineKind::None, ""},
        {"startA;", GroupLineKind::None, ""},  // case-sensitive
        {"Started 5;", GroupLineKind::None, ""},
        {"EndThing", GroupLineKind::None, ""},
        {"", GroupLineKind::None, ""},
    };
    for (const auto& c : cases) {
        const GroupLine group = ClassifyGroupLine(c.line);
        EXPECT_EQ(group.kind, c.kind) << c.line;
        EXPECT_EQ(std::string(group.name), c.name) << c.line;
    }
}

TEST(ThingSyntax, KeyValueLines) {
    const struct {
        std::string line;
        std::string key;
        std::optional<std::string> value;
    } cases[] = {
        {"UID 42;", "UID", "42"},
        {"\tUID   42 ; rest", "UID", "42"},
        {"UID ;", "UID", ""},
        {"UID 42", "UID", std::nullopt},  // no ';'
        {"UID42;", "UID", std::nullopt},  // no blank after the key
        {"OwnerUID 42;", "UID", std::nullopt},
        {"UIDs 42;", "UID", std::nullopt},
        {"DefinitionType \"OBJECT_CHEST\";", "DefinitionType", "\"OBJECT_CHEST\""},
        {"PositionX -1.5;", "PositionX", "-1.5"},
    };
    for (const auto& c : cases) {
        std::optional<std::string_view> value = KeyValue(c.line, c.key);
        EXPECT_EQ(value.has_value(), c.value.has_value()) << c.line;
        if (value && c.value) {
            EXPECT_EQ(std::string(*value), *c.value) << c.line;
        }
    }
    EXPECT_EQ(ThingTypeOf("NewThing Dead Creature;"), "Dead Creature");
    EXPECT_EQ(ThingTypeOf("NewThing;"), "");
    EXPECT_EQ(ThingTypeOf("UID 5;"), "");
}

// A thing's own lines: those outside every group, groups counted rather than paired by name.
TEST(ThingSyntax, OwnLinesOfABlock) {
    const struct {
        const char* name;
        std::string entry;
        std::optional<std::string> uid;
    } cases[] = {
        {"Plain", "NewThing Object;\r\nUID 5;\r\nEndThing;", "5"},
        {"FirstOwnLineWins", "NewThing Object;\r\nUID 5;\r\nUID 6;", "5"},
        {"EmptyValueCounts", "NewThing Object;\r\nUID ;\r\nUID 6;", ""},
        {"InsideAGroup", "NewThing Object;\r\nStartOwner;\r\nUID 9;\r\nEndOwner;", std::nullopt},
        {"AfterAGroup", "NewThing Object;\r\nStartOwner;\r\nUID 9;\r\nEndOwner;\r\nUID 5;", "5"},
        {"NestedGroups",
         "NewThing Object;\r\nStartA;\r\nStartB;\r\nEndB;\r\nUID 9;\r\nEndA;\r\nUID 5;", "5"},
        // Any End closes the innermost open group, whatever its name.
        {"EndOfAnotherName", "NewThing Object;\r\nStartX;\r\nEndY;\r\nUID 5;", "5"},
        {"CrossedEnds",
         "NewThing Object;\r\nStartA;\r\nStartB;\r\nEndA;\r\nUID 9;\r\nEndB;\r\nUID 5;", "5"},
        // An End with no group open is ignored.
        {"EndWithNoneOpen", "NewThing Object;\r\nEndY;\r\nStartX;\r\nUID 9;", std::nullopt},
        {"EndThingClosesAll", "NewThing Object;\r\nStartX;\r\nEndThing;\r\nUID 5;", "5"},
        {"GroupNeverClosed", "NewThing Object;\r\nStartX;\r\nUID 9;", std::nullopt},
        // The opening line is never one of the thing's own.
        {"OpeningLine", "UID 7; NewThing Object;\r\nUID 5;", "5"},
        // Lines as a file's: LF alone ends one, a lone CR is dropped.
        {"LfAndLoneCr", "NewThing Object;\nStartX;\nEndX;\nU\rID 5;\r", "5"},
    };
    for (const auto& c : cases) {
        const ThingFields fields = ThingFieldsOf(c.entry);
        EXPECT_EQ(fields.uid, c.uid) << c.name;
    }
}

TEST(ThingSyntax, FieldsAndWhatTellsAThingApart) {
    const struct {
        const char* name;
        std::string entry;
        std::string type;
        std::string distinction;
    } cases[] = {
        {"DefinitionTypeFirst",
         "NewThing Object;\r\nUID 5;\r\nScriptName Chest;\r\nDefinitionType \"OBJECT_CHEST\";",
         "Object", "OBJECT_CHEST"},
        {"ScriptNameNext", "NewThing Marker;\r\nUID 5;\r\nScriptName \"Gate\";", "Marker", "Gate"},
        {"UidLast", "NewThing Dead Creature;\r\nUID 5;", "Dead Creature", "5"},
        {"EmptyValuesTellNothing", "NewThing Object;\r\nDefinitionType \"\";\r\nUID 5;", "Object",
         "5"},
        {"GroupLinesAreNotTheThings",
         "NewThing Object;\r\nStartOwner;\r\nDefinitionType \"X\";\r\nEndOwner;", "Object", ""},
        {"Nothing", "NewThing Object;", "Object", ""},
    };
    for (const auto& c : cases) {
        const ThingFields fields = ThingFieldsOf(c.entry);
        EXPECT_EQ(fields.type, c.type) << c.name;
        EXPECT_EQ(ThingDistinction(fields), c.distinction) << c.name;
    }
}

// The position is taken wherever it stands (the game keeps it in a group): the first value of
// each axis that is a finite number.
TEST(ThingSyntax, Positions) {
    const ThingFields fields = ThingFieldsOf(
        "NewThing Object;\r\nStartCTCPhysicsStandard;\r\nPositionX nan;\r\nPositionX +2e3;\r\n"
        "PositionY -1.5;\r\nPositionX 7;\r\nEndCTCPhysicsStandard;");
    EXPECT_EQ(fields.x, 2000.0);
    EXPECT_EQ(fields.y, -1.5);
    const struct {
        std::string text;
        std::optional<double> value;
    } values[] = {{"1", 1.0},
                  {"+1.5", 1.5},
                  {"-2e2", -200.0},
                  {"+-1", std::nullopt},
                  {"1e999", std::nullopt},
                  {"inf", std::nullopt},
                  {"1x", std::nullopt},
                  {"", std::nullopt}};
    for (const auto& v : values) EXPECT_EQ(PositionValue(v.text), v.value) << v.text;
}

}  // namespace
