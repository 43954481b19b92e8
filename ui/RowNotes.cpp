#include "ui/RowNotes.h"

#include <algorithm>
#include <string_view>

#include "syntax/ThingSyntax.h"

namespace Quillmere {

namespace {

// Rows are drawn a few at a time: only so much of an entry is read for its note, and only so
// many rows back for the start of a section.
constexpr std::size_t ReadForNote = 1 << 16;
constexpr int RowsBackForStart = 100000;

// Read where the bytes lie, so that the entry being typed into keeps its gap where the typing
// is: copied only when that gap splits them.
std::string_view head(const LineText& entry, std::string& copy) {
    const LineText::Pieces pieces = entry.Range(0, std::min(entry.Size(), ReadForNote));
    if (pieces.second.empty()) return pieces.first;
    copy.assign(pieces.first).append(pieces.second);
    return copy;
}

}  // namespace

bool EditReachesRowNote(std::size_t from) { return from < ReadForNote; }

std::string RowNote(const EntryList& entries, const CaptionList& captions, int k) {
    if (k < 0 || k >= captions.count() || static_cast<std::size_t>(k) >= entries.size()) return {};
    const LineText& entry = entries[static_cast<std::size_t>(k)];
    const std::string caption = captions.get(k);
    std::string copy;
    if (!lineHasWord(caption, SectionWord)) {
        return ThingDistinction(ThingFieldsOf(head(entry, copy)));
    }
    // A section marker's entry is shown read-only: its bytes lie in one piece.
    if (lineHasWord(entry.Bytes(), SectionStartWord)) return SectionName(head(entry, copy));
    if (!lineHasWord(entry.Bytes(), SectionEndWord)) return {};
    for (int j = k - 1; j >= 0 && j >= k - RowsBackForStart; --j) {
        const LineText& before = entries[static_cast<std::size_t>(j)];
        if (!lineHasWord(captions.get(j), SectionWord)) continue;
        if (lineHasWord(before.Bytes(), SectionStartWord)) return SectionName(head(before, copy));
        if (lineHasWord(before.Bytes(), SectionEndWord))
            return {};  // an end with no start of its own
    }
    return {};
}

}  // namespace Quillmere
