#include "ui/RowNotes.h"

#include <string_view>

#include "syntax/ThingSyntax.h"

namespace Quillmere {

namespace {

// Rows are drawn a few at a time: only so much of an entry is read for its note, and only so
// many rows back for the start of a section.
constexpr std::size_t ReadForNote = 1 << 16;
constexpr int RowsBackForStart = 100000;

std::string_view head(const std::string& entry) {
    return std::string_view(entry).substr(0, ReadForNote);
}

}  // namespace

std::string RowNote(const EntryList& entries, const CaptionList& captions, int k) {
    if (k < 0 || k >= captions.count() || static_cast<std::size_t>(k) >= entries.size()) return {};
    const std::string& entry = entries[static_cast<std::size_t>(k)];
    const std::string caption = captions.get(k);
    if (!lineHasWord(caption, SectionWord)) {
        return ThingDistinction(ThingFieldsOf(head(entry)));
    }
    if (lineHasWord(entry, SectionStartWord)) return SectionName(head(entry));
    if (!lineHasWord(entry, SectionEndWord)) return {};
    for (int j = k - 1; j >= 0 && j >= k - RowsBackForStart; --j) {
        const std::string& before = entries[static_cast<std::size_t>(j)];
        if (!lineHasWord(captions.get(j), SectionWord)) continue;
        if (lineHasWord(before, SectionStartWord)) return SectionName(head(before));
        if (lineHasWord(before, SectionEndWord)) return {};  // an end with no start of its own
    }
    return {};
}

}  // namespace Quillmere
