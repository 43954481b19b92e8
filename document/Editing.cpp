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
           lineHasWord(entries[static_cast<std::size_t>(j)], SectionStartWord);
}

// An entry the pane shows gets room to grow, so that the first keys typed into it move it
// nowhere.
std::size_t roomFor(std::size_t size) { return size + std::max<std::size_t>(size / 8, 256); }

// Editing back does not clear Modified; a length apart from the snapshot's sets it at once.
void noteEdit(const std::string& entry, EditState& state) {
    if (state.Modified == 0 && entry != state.EntrySnapshot) state.Modified = 1;
}

}  // namespace

std::string SectionName(std::string_view text) {
    std::string name(text);
    std::size_t word = name.find(SectionStartWord);
    if (word != std::string::npos) name.erase(word, SectionStartWord.size());
    std::size_t semicolon = name.find(';');
    if (semicolon != std::string::npos) name.erase(semicolon, 1);
    std::size_t blank = name.find(' ');
    if (blank != std::string::npos) name.erase(blank, 1);
    return name;
}

bool IsSectionMarker(const CaptionList& captions, int k) {
    return lineHasWord(captions.get(k), SectionWord);
}

void TakeEntrySnapshot(const EntryList& entries, EditState& state, int k) {
    checkEntryIndex(entries, k);
    state.EntrySnapshot = entries[static_cast<std::size_t>(k)];
}

EntryView SelectEntry(const EntryList& entries, const CaptionList& captions, EditState& state,
                      int k) {
    bool readOnly = IsSectionMarker(captions, k);
    checkEntryIndex(entries, k);
    const std::string& entry = entries[static_cast<std::size_t>(k)];
    state.EntrySnapshot = entry;
    EntryView view{{}, readOnly};
    view.text.reserve(roomFor(entry.size()));
    view.text.assign(entry);
    return view;
}

void StoreEditedText(EntryList& entries, EditState& state, int k, const std::string& text) {
    if (k < 0) return;
    checkEntryIndex(entries, k);
    std::string& entry = entries[static_cast<std::size_t>(k)];
    const std::size_t room = roomFor(text.size());
    if (entry.capacity() < text.size() + (room - text.size()) / 2) {
        std::string roomy;
        roomy.reserve(room);
        entry = std::move(roomy.assign(text));
    } else {
        entry = text;
    }
    noteEdit(entry, state);
}

void StoreEditedSplice(EntryList& entries, EditState& state, int k, std::size_t from,
                       std::size_t removed, std::string_view inserted) {
    if (k < 0) return;
    checkEntryIndex(entries, k);
    std::string& entry = entries[static_cast<std::size_t>(k)];
    entry.replace(from, removed, inserted);
    noteEdit(entry, state);
}

void MarkSaved(const EntryList& entries, EditState& state, int k) {
    state.Modified = 0;
    if (k < 0) return;
    checkEntryIndex(entries, k);
    state.EntrySnapshot = entries[static_cast<std::size_t>(k)];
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
        names.push_back(SectionName(entries[static_cast<std::size_t>(j)]));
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
        SectionName(entries[static_cast<std::size_t>(start)]) == name)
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
    captions.append("NewThing " + type);
    captions.move(captions.count() - 1, inserted);
    entries.insert(entries.begin() + inserted, "NewThing " + type + ";");
    state.Modified = 1;
    return inserted;
}

}  // namespace Quillmere
