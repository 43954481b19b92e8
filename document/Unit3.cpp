#include "document/Unit3.h"

#include <algorithm>

namespace Quillmere {

EntryList Entries;

bool operator==(const EntryList& entries, const std::vector<std::string>& texts) {
    return std::equal(entries.begin(), entries.end(), texts.begin(), texts.end(),
                      [](const LineText& entry, const std::string& text) { return entry == text; });
}

std::string CountText(std::size_t n) { return std::to_string(n) + " elements in the list"; }

}  // namespace Quillmere
