// `tngtool map`: a top-down picture (SVG) of where a level's things stand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/Unit3.h"

namespace Quillmere {

struct MapThing {
    std::string type;         // as in its `NewThing <type>;` line
    std::string caption;      // as the editor lists it
    std::string uid;          // empty when it has no `UID` line
    bool positioned = false;  // it has both a `PositionX` and a `PositionY` line
    double x = 0;
    double y = 0;
    std::uint64_t line = 0;   // of its `NewThing` line in the file, as check counts; 0: unknown
};

// The things of the document, or only those of the sections named `section` (raw or as UTF-8)
// when it is given. Nothing when no section has that name: `sectionFound` tells. `entryLines`,
// when given, holds the file line that opens each entry.
std::vector<MapThing> CollectThings(const EntryList& entries, const CaptionList& captions,
                                    const std::optional<std::string>& section, bool& sectionFound,
                                    const std::vector<std::uint64_t>& entryLines = {});

// The SVG picture: one mark per positioned thing whose position is finite (the others are
// counted as unplaced), x right, y up, one scale for both, its shape and colour by type, with a
// legend, axes and the bounding box of the positions. `heading` is UTF-8. Each mark's tooltip
// names its caption and UID, after `file:LINE: ` when `file` (UTF-8) and the line are known.
std::string MapSvg(const std::vector<MapThing>& things, const std::string& heading,
                   const std::string& file = {});

}  // namespace Quillmere
