// The editing operations between reading and saving. Each keeps entries and captions parallel.
#pragma once

#include <string>
#include <vector>

#include "document/Unit3.h"

// The main window's unsaved-changes flag and the text of the entry last clicked.
struct EditState {
    int Modified = 0;
    std::string EntrySnapshot;
};

struct EntryView {
    std::string text;
    bool readOnly;  // true for a section marker
};

// The user clicked caption k: takes the snapshot and returns what the content pane shows.
// Throws ListIndexError when k names no caption.
EntryView SelectEntry(const EntryList& entries, const CaptionList& captions, EditState& state,
                      int k);

// The pane's text changed while caption k is selected: stores it into entry k and sets
// Modified when it differs from the snapshot. k == -1 (nothing selected) stores nothing.
void StoreEditedText(EntryList& entries, EditState& state, int k, const std::string& text);

// Deletes thing entry k and its caption; returns false (and changes nothing) for a section
// marker. Throws ListIndexError when k names no caption.
bool DeleteEntry(EntryList& entries, CaptionList& captions, int k);

// The names of the section starts in document order; SectionEntryIndex gets their entry indices.
std::vector<std::string> ListSections(const EntryList& entries, const CaptionList& captions,
                                      std::vector<int>& SectionEntryIndex);

// Inserts "NewThing <type>;" directly after the section start of chooser row s, sets Modified and
// returns the new entry's index. Returns -1 and changes nothing when row s does not name a
// section start entry of the current document.
int InsertNewThing(EntryList& entries, CaptionList& captions, EditState& state,
                   const std::vector<int>& SectionEntryIndex, int s, const std::string& type);
