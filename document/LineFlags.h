// What a line holds of the bytes that matter to the line rules and the marker words: dropped lone
// CRs, NUL, and the pairs of letters every marker word holds ("XX" of XXX and XXXSection, "Ne"
// of NewThing), which most lines lack, so they need no search for the words.
#pragma once

#include <cstring>
#include <string_view>

namespace Quillmere {

enum LineFlag : unsigned {
    DroppedCr = 1,
    HasNul = 2,
    HasXX = 4,
    HasNe = 8,
    JoinedLines = 16,  // a run of plain lines handed over as one (see LineScanner)
};

// HasNul, HasXX and HasNe of a text.
inline unsigned LineFlags(std::string_view text) {
    const bool nul = !text.empty() && std::memchr(text.data(), '\0', text.size()) != nullptr;
    return nul * HasNul | (text.find("XX") != std::string_view::npos) * HasXX |
           (text.find("Ne") != std::string_view::npos) * HasNe;
}

}  // namespace Quillmere
