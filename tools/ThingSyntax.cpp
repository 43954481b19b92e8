/*
 * Pure text parsing for single lines of a thing block. Nothing is copied: the views returned,
 * alone or inside a GroupLine, point into the caller's text, which has to outlive them. The group
 * and key readers trim the line first, so indentation does not matter, and a line that does not
 * fit gives an empty result, not an error.
 */
#include "tools/ThingSyntax.h"

#include <algorithm>
#include <array>

#include "document/ThingTypes.h"
#include "document/Unit3.h"

namespace Quillmere {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

constexpr std::array<bool, 256> NameCharacters = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    return table;
}();

// The cast keeps bytes above 127 from becoming negative indexes where char is signed.
bool isNameCharacter(char c) { return NameCharacters[static_cast<unsigned char>(c)]; }

// `prefix<Name>;` with a non-empty Name: returns Name.
std::optional<std::string_view> groupName(std::string_view line, std::string_view prefix) {
    // The 2 stands for at least one name character and the ';'. "StartFoo;" has 9 characters, so
    // the name is the 9 - 5 - 1 = 3 after the prefix.
    if (line.size() < prefix.size() + 2 || !line.starts_with(prefix) || line.back() != ';')
        return std::nullopt;
    std::string_view name = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    if (!std::all_of(name.begin(), name.end(), isNameCharacter)) return std::nullopt;
    return name;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view ThingTypeOf(std::string_view markerLine) {
    std::size_t word = markerLine.find(ThingWord);
    if (word == std::string_view::npos) return {};
    std::string_view rest = markerLine.substr(word + ThingWord.size());
    // Without a ';' find gives npos, and substr then takes the whole rest of the line.
    return TrimBlanks(rest.substr(0, rest.find(';')));
}

bool IsKnownThingType(std::string_view type) {
    return std::find(ThingTypeNames.begin(), ThingTypeNames.end(), type) != ThingTypeNames.end();
}

GroupLine ClassifyGroupLine(std::string_view line) {
    line = TrimBlanks(line);
    // Has to come before the "End" prefix test, which would take this line as the end of a group
    // named "Thing".
    if (line == "EndThing;") return {GroupLineKind::EndThing, {}};
    if (std::optional<std::string_view> name = groupName(line, "Start"))
        return {GroupLineKind::Start, *name};
    if (std::optional<std::string_view> name = groupName(line, "End"))
        return {GroupLineKind::End, *name};
    return {};
}

std::optional<std::string_view> KeyValue(std::string_view line, std::string_view key) {
    line = TrimBlanks(line);
    // The size test makes key.size() a valid index; the blank after the key keeps `UID` from
    // matching a line such as `UIDX 1;`.
    if (line.size() <= key.size() || !line.starts_with(key) || !isBlank(line[key.size()]))
        return std::nullopt;
    std::string_view rest = line.substr(key.size());
    std::size_t semicolon = rest.find(';');
    if (semicolon == std::string_view::npos) return std::nullopt;
    return TrimBlanks(rest.substr(0, semicolon));
}

}  // namespace Quillmere
