// The lines of a thing block as the game writes them: `Start<Name>;` ... `End<Name>;` groups,
// `EndThing;`, and `Key value;` lines such as `UID 42;` or `PositionX 1.5;`.
#pragma once

#include <optional>
#include <string_view>

namespace Quillmere {

// The text without its leading and trailing blanks (spaces and tabs).
std::string_view TrimBlanks(std::string_view text);

// The type of a thing marker line: what follows `NewThing` up to the first ';', without blanks
// ("NewThing Dead Creature;" gives "Dead Creature"). Empty when the line holds no `NewThing`.
std::string_view ThingTypeOf(std::string_view markerLine);

// Whether `type` is one of the thirteen types of the Add NewThing window.
bool IsKnownThingType(std::string_view type);

enum class GroupLineKind { None, Start, End, EndThing };

struct GroupLine {
    GroupLineKind kind = GroupLineKind::None;
    std::string_view name;  // `Name` of `Start<Name>;` or `End<Name>;`
};

// Classifies a line (blanks around it ignored): `EndThing;`, `Start<Name>;`, `End<Name>;`, where
// Name is letters, digits and '_'; anything else is None.
GroupLine ClassifyGroupLine(std::string_view line);

// The value of a `Key value;` line (blanks around it ignored): the text between the key and the
// first ';', without blanks. Nothing when the line is not such a line for `key`.
std::optional<std::string_view> KeyValue(std::string_view line, std::string_view key);

}  // namespace Quillmere
