// The entry texts of a reading as plain strings, for comparing readings with each other.
#pragma once

#include <string>
#include <vector>

#include "document/Unit3.h"

inline std::vector<std::string> EntryTextsOf(const Quillmere::EntryList& entries) {
    std::vector<std::string> texts;
    texts.reserve(entries.size());
    for (const auto& entry : entries) texts.emplace_back(entry.Bytes());
    return texts;
}
