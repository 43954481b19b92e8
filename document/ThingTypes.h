// The thirteen thing types a new thing can be given, in the order the Add NewThing window lists
// them.
#pragma once

#include <array>
#include <string_view>

namespace Quillmere {

inline constexpr std::array<std::string_view, 13> ThingTypeNames = {
    "AICreature", "Building",        "Dead Creature", "Holy Site",     "Marker",
    "Object",     "Physical Switch", "Sliding Block", "Sound Emitter", "Switch",
    "Thing",      "TrackNode",       "Village"};

}  // namespace Quillmere
