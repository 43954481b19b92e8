#include "document/Editing.h"

#include "document/Errors.h"

namespace {

void checkEntryIndex(const EntryList& entries, int k) {
    if (k < 0 || static_cast<std::size_t>(k) >= entries.size()) throw ListIndexError(k);
}

// "XXXSectionStart North;" gives "North": the word, then the first ';', then the first blank go.
std::string sectionName(std::string text) {
    std::size_t word = text.find(SectionStartWord);
    if (word != std::string::npos) text.erase(word, SectionStartWord.size());
    std::size_t semicolon = text.find(';');
    if (semicolon != std::string::npos) text.erase(semicolon, 1);
    std::size_t blank = text.find(' ');
    if (blank != std::string::npos) text.erase(blank, 1);
    return text;
}

}  // namespace

EntryView SelectEntry(const EntryList& entries, const CaptionList& captions, EditState& state,
                      int k) {
    bool readOnly = lineHasWord(captions.get(k), SectionWord);
    checkEntryIndex(entries, k);
    state.EntrySnapshot = entries[static_cast<std::size_t>(k)];
    return EntryView{state.EntrySnapshot, readOnly};
}

void StoreEditedText(EntryList& entries, EditState& state, int k, const std::string& text) {
    if (k < 0) return;
    checkEntryIndex(entries, k);
    std::string& entry = entries[static_cast<std::size_t>(k)];
    entry = text;
    if (entry != state.EntrySnapshot) state.Modified = 1;
}

bool DeleteEntry(EntryList& entries, CaptionList& captions, int k) {
    if (lineHasWord(captions.get(k), SectionWord)) return false;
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
    for (int j = 0; j < count && static_cast<std::size_t>(j) < entries.size(); ++j) {
        const std::string& text = entries[static_cast<std::size_t>(j)];
        if (!lineHasWord(text, SectionStartWord)) continue;
        names.push_back(sectionName(text));
        SectionEntryIndex.push_back(j);
    }
    return names;
}

int InsertNewThing(EntryList& entries, CaptionList& captions, EditState& state,
                   const std::vector<int>& SectionEntryIndex, int s, const std::string& type) {
    if (s < 0 || static_cast<std::size_t>(s) >= SectionEntryIndex.size()) return -1;
    int start = SectionEntryIndex[static_cast<std::size_t>(s)];
    if (start < 0 || start >= captions.count() || static_cast<std::size_t>(start) >= entries.size())
        return -1;
    if (!lineHasWord(entries[static_cast<std::size_t>(start)], SectionStartWord)) return -1;

    int inserted = start + 1;
    captions.append("NewThing " + type);
    captions.move(captions.count() - 1, inserted);
    entries.insert(entries.begin() + inserted, "NewThing " + type + ";");
    state.Modified = 1;
    return inserted;
}
