#include "document/Unit3.h"

#include <algorithm>
#include <cstring>

namespace Quillmere {

EntryList Entries;

bool operator==(const EntryList& entries, const std::vector<std::string>& texts) {
    return std::equal(entries.begin(), entries.end(), texts.begin(), texts.end(),
                      [](const LineText& entry, const std::string& text) { return entry == text; });
}

std::string_view textBeforeNul(std::string_view text) {
    const void* nul = std::memchr(text.data(), '\0', text.size());
    if (nul == nullptr) return text;
    return text.substr(0, static_cast<const char*>(nul) - text.data());
}

bool lineHasWord(std::string_view text, std::string_view word) {
    return textBeforeNul(text).find(word) != std::string_view::npos;
}

std::string CountText(std::size_t n) { return std::to_string(n) + " elements in the list"; }

}  // namespace Quillmere
