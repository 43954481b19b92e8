/*
 * Defines the shared entry list, and a word search that first cuts the text at a NUL.
 */
#include "document/Unit3.h"

#include <cstring>

namespace Quillmere {

EntryList Entries;

// The result views the caller's bytes, so it must not outlive them.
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
