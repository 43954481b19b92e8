// The rules of a thing file's lines, each written once: the marker words, which line opens an
// entry, the `Start<Name>;` / `End<Name>;` group lines, and which lines of a thing block are the
// thing's own (its UID, DefinitionType and ScriptName are read from those).
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmere {

// Marker words: byte-exact, case-sensitive, found anywhere in a text before its first NUL.
inline constexpr std::string_view SectionWord = "XXXSection";
inline constexpr std::string_view SectionStartWord = "XXXSectionStart";
inline constexpr std::string_view SectionEndWord = "XXXSectionEnd";
inline constexpr std::string_view ThingWord = "NewThing";
// Every marker holds it.
inline constexpr std::string_view MarkerWord = "XXX";
// The line a file starts with, as the game and the editor's Save write it.
inline constexpr std::string_view VersionLine = "Version 2;";

// The part of a text that marker tests and searches look at: everything before the first NUL.
std::string_view textBeforeNul(std::string_view text);

// True when `word` occurs in `text` before its first NUL byte.
bool lineHasWord(std::string_view text, std::string_view word);

// What entry a line opens: a line holding XXXSection opens a section marker entry; failing
// that, one holding NewThing opens a thing entry; any other line opens none.
enum class EntryKind { None, Section, Thing };
// `head` is the line up to its first NUL. A caller that knows the line lacks the letters "XX"
// (or "Ne") passes false for mayHoldSection (or mayHoldThing), and that search is skipped.
inline EntryKind EntryOpenedBy(std::string_view head, bool mayHoldSection = true,
                               bool mayHoldThing = true) {
    if (mayHoldSection && head.find(SectionWord) != std::string_view::npos)
        return EntryKind::Section;
    if (mayHoldThing && head.find(ThingWord) != std::string_view::npos) return EntryKind::Thing;
    return EntryKind::None;
}

// A section marker line (up to its first NUL) is a start when it holds XXXSectionStart, else an
// end when it holds XXXSectionEnd, else neither.
enum class SectionKind { Start, End, Other };
SectionKind SectionKindOf(std::string_view head);

// The name a section start entry is listed under (the section name shown beside its marker
// too): its text without the first XXXSectionStart, then without its first ';', then without
// its first blank, each where there is one ("XXXSectionStart North;" gives "North",
// "XXXSectionStart  North;" gives " North").
std::string SectionName(std::string_view text);

// The text without its leading and trailing blanks (spaces and tabs).
std::string_view TrimBlanks(std::string_view text);

// The type of a thing marker line: what follows `NewThing` up to the first ';', without blanks
// ("NewThing Dead Creature;" gives "Dead Creature"). Empty when the line holds no `NewThing`.
std::string_view ThingTypeOf(std::string_view markerLine);

// The words that open the two group lines, and the line that ends a thing's block.
inline constexpr std::string_view GroupStartWord = "Start";
inline constexpr std::string_view GroupEndWord = "End";
inline constexpr std::string_view EndThingLine = "EndThing;";

enum class GroupLineKind { None, Start, End, EndThing };

struct GroupLine {
    GroupLineKind kind = GroupLineKind::None;
    std::string_view name;  // `Name` of `Start<Name>;` or `End<Name>;`
};

// Classifies a line (blanks around it ignored): `EndThing;`, `Start<Name>;`, `End<Name>;`, where
// Name is letters, digits and '_'; anything else is None.
// Most lines are told apart here by their first letter: every group line starts with S or E.
// Inline, as every line of a block is classified: a call and its returned pair cost more than
// the test of a short line.
namespace detail {
inline constexpr std::array<bool, 256> GroupNameCharacters = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    return table;
}();

// The rest of ClassifyGroupLine, from the line's first letter on.
inline GroupLine ClassifyGroupLineFrom(std::string_view line, std::size_t from) {
    const char* first = line.data() + from;
    const char* last = line.data() + line.size();        // past the end
    while (last[-1] == ' ' || last[-1] == '\t') --last;  // stops at *first
    if (last[-1] != ';') return {};
    const bool start = *first == GroupStartWord.front();
    const std::string_view word = start ? GroupStartWord : GroupEndWord;
    const auto size = static_cast<std::size_t>(last - first);
    if (size < word.size() + 2) return {};
    // Each word compared at a size known when built: a few loads, not a loop.
    if (start ? std::memcmp(first, GroupStartWord.data(), GroupStartWord.size()) != 0
              : std::memcmp(first, GroupEndWord.data(), GroupEndWord.size()) != 0)
        return {};
    const std::string_view name(first + word.size(), size - word.size() - 1);
    // `EndThing;` reads as the end of a group named Thing: it is the end of the block instead.
    constexpr std::string_view EndThingName =
        EndThingLine.substr(GroupEndWord.size(), EndThingLine.size() - GroupEndWord.size() - 1);
    if (!start && name == EndThingName) return {GroupLineKind::EndThing, {}};
    for (const char c : name) {
        if (!GroupNameCharacters[static_cast<unsigned char>(c)]) return {};
    }
    return {start ? GroupLineKind::Start : GroupLineKind::End, name};
}
}  // namespace detail

inline GroupLine ClassifyGroupLine(std::string_view line) {
    std::size_t first = 0;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
    if (first == line.size() ||
        (line[first] != GroupStartWord.front() && line[first] != GroupEndWord.front()))
        return {};
    return detail::ClassifyGroupLineFrom(line, first);
}

// The value of a `Key value;` line (blanks around it ignored): the text between the key and the
// first ';', without blanks. Nothing when the line is not such a line for `key`.
std::optional<std::string_view> KeyValue(std::string_view line, std::string_view key);

// A thing's own lines are the lines of its block, after the opening line, that stand outside
// every group. Groups are counted, not paired by name: `Start<Name>;` opens one, any
// `End<Name>;` closes the innermost open one whatever its name (one with none open is ignored),
// and `EndThing;` closes all. Group lines are never own lines.
class OwnLines {
  public:
    struct Seen {
        GroupLine group;
        bool own;
    };
    // The next line of the block.
    Seen next(std::string_view line) {
        const GroupLine group = ClassifyGroupLine(line);
        return {group, track(group)};
    }
    // The same for a line the caller has classified itself.
    bool track(const GroupLine& group) {
        switch (group.kind) {
            case GroupLineKind::None:
                return depth_ == 0;
            case GroupLineKind::Start:
                ++depth_;
                break;
            case GroupLineKind::End:
                if (depth_ > 0) --depth_;
                break;
            case GroupLineKind::EndThing:
                depth_ = 0;
                break;
        }
        return false;
    }
    // At the opening line of the next thing.
    void reset() { depth_ = 0; }
    std::size_t depth() const { return depth_; }

  private:
    std::size_t depth_ = 0;
};

// What a thing entry's text tells of the thing. Its lines are taken as a file's: LF ends one, a
// CR before it belongs to the break, any other CR is dropped; the first line opens the entry.
// The type: ThingTypeOf the first line, up to its first NUL. UID, DefinitionType and ScriptName:
// the value of the first own line of that key (it may be empty). The position: the first PositionX
// and the first PositionY line of the block, groups included (the game keeps them in a group),
// whose value is a finite number.
struct ThingFields {
    std::string type;
    std::optional<std::string> uid;
    std::optional<std::string> definitionType;
    std::optional<std::string> scriptName;
    std::optional<double> x;
    std::optional<double> y;
};
ThingFields ThingFieldsOf(std::string_view entryText);

// A position's value: a decimal number, with a sign ('+' too) and an exponent, that is finite.
std::optional<double> PositionValue(std::optional<std::string_view> text);

// What tells a thing apart beside its caption: its DefinitionType's text, else its ScriptName,
// else its UID (a value in double quotes without them); empty when it has none of them.
std::string ThingDistinction(const ThingFields& fields);

}  // namespace Quillmere
