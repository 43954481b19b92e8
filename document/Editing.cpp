#include "document/Editing.h"

#include <algorithm>

#include "rtl/Errors.h"

namespace Quillmere {

namespace {

void checkEntryIndex(const EntryList& entries, int k) {
    if (k < 0 || static_cast<std::size_t>(k) >= entries.size()) throw ListIndexError(k);
}

// Entry j as ListSections sees it: within both lists, holding the section start word.
bool isSectionStart(const EntryList& entries, const CaptionList& captions, int j) {
    return j >= 0 && j < captions.count() && static_cast<std::size_t>(j) < entries.size() &&
           lineHasWord(entries[static_cast<std::size_t>(j)].Bytes(), SectionStartWord);
}

}  // namespace

bool IsSectionMarker(const CaptionList& captions, int k) {
    return lineHasWord(captions.get(k), SectionWord);
}

void TakeEntrySnapshot(const EntryList& entries, EditState& state, int k) {
    checkEntryIndex(entries, k);
    state.EntrySnapshot = entries[static_cast<std::size_t>(k)].Revision();
}

EntryView SelectEntry(EntryList& entries, const CaptionList& captions, EditState& state, int k) {
    bool readOnly = IsSectionMarker(captions, k);
    TakeEntrySnapshot(entries, state, k);
    return {entries[static_cast<std::size_t>(k)], readOnly};
}

// Editing back does not clear Modified: the revision of a text edited back is another one.
void EntryEdited(const EntryList& entries, EditState& state, int k) {
    if (k < 0) return;
    checkEntryIndex(entries, k);
    if (state.Modified == 0 &&
        entries[static_cast<std::size_t>(k)].Revision() != state.EntrySnapshot)
        state.Modified = 1;
}

void MarkSaved(const EntryList& entries, EditState& state, int k) {
    state.Modified = 0;
    if (k < 0) return;
    TakeEntrySnapshot(entries, state, k);
}

bool DeleteEntry(EntryList& entries, CaptionList& captions, int k) {
    if (IsSectionMarker(captions, k)) return false;
    checkEntryIndex(entries, k);
    entries.erase(entries.begin() + k);
    captions.remove(k);
    return true;
}

std::vector<std::string> ListSections(const EntryList& entries, const CaptionList& captions,
                                      std::vector<int>& SectionEntryIndex) {
    std::vector<std::string> names;
    SectionEntryIndex.clear();
    int count = captions.count();
    for (int j = 0; j < count; ++j) {
        if (!isSectionStart(entries, captions, j)) continue;
        names.push_back(SectionName(entries[static_cast<std::size_t>(j)].Bytes()));
        SectionEntryIndex.push_back(j);
    }
    return names;
}

bool ChosenSectionStands(const EntryList& entries, const CaptionList& captions,
                         std::vector<std::string>& rows, std::vector<int>& SectionEntryIndex,
                         int& s) {
    if (s < 0 || static_cast<std::size_t>(s) >= std::min(rows.size(), SectionEntryIndex.size()))
        throw ListIndexError(s);
    const std::string name = rows[static_cast<std::size_t>(s)];
    const int start = SectionEntryIndex[static_cast<std::size_t>(s)];
    if (isSectionStart(entries, captions, start) &&
        SectionName(entries[static_cast<std::size_t>(start)].Bytes()) == name)
        return true;

    auto sameNameAbove = std::count(rows.begin(), rows.begin() + s, name);
    rows = ListSections(entries, captions, SectionEntryIndex);
    s = -1;
    for (std::size_t row = 0; row < rows.size() && s < 0; ++row) {
        if (rows[row] == name && sameNameAbove-- == 0) s = static_cast<int>(row);
    }
    return false;
}

int InsertNewThing(EntryList& entries, CaptionList& captions, EditState& state,
                   const std::vector<int>& SectionEntryIndex, int s, const std::string& type) {
    if (s < 0 || static_cast<std::size_t>(s) >= SectionEntryIndex.size()) throw ListIndexError(s);
    const int start = SectionEntryIndex[static_cast<std::size_t>(s)];
    if (start >= captions.count()) throw ListIndexError(start);
    checkEntryIndex(entries, start);

    int inserted = start + 1;
    captions.append(std::string(ThingWord) + " " + type);
    captions.move(captions.count() - 1, inserted);
    entries.insert(entries.begin() + inserted, LineText(std::string(ThingWord) + " " + type + ";"));
    state.Modified = 1;
    return inserted;
}

}  // namespace Quillmere
