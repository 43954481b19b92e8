// The editing operations between reading and saving. Each keeps entries and captions parallel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/Unit3.h"

namespace Quillmere {

// The main window's unsaved-changes flag, and the state of the entry last shown for editing
// as it was then: its text's revision, not a copy (0: none shown yet).
struct EditState {
    int Modified = 0;
    std::uint64_t EntrySnapshot = 0;
};

struct EntryView {
    LineText& text;  // the entry's own text, for the pane to share
    bool readOnly;   // true for a section marker
};

// True when caption k is a section marker, which the pane shows read-only and Delete refuses.
// Throws ListIndexError when k names no caption.
bool IsSectionMarker(const CaptionList& captions, int k);

// The user clicked caption k: takes the snapshot and returns what the content pane shows.
// Throws ListIndexError when k names no caption.
EntryView SelectEntry(EntryList& entries, const CaptionList& captions, EditState& state, int k);

// Entry k is shown for editing (a click, a hit of Find Next): its state now is what an edit of
// it is measured against. Throws ListIndexError when k names no entry.
void TakeEntrySnapshot(const EntryList& entries, EditState& state, int k);

// Entry k was edited where it lives (the pane shows it): Modified is set once the entry differs
// from its state at the snapshot. Decided from the revisions, at no cost in the entry's size:
// an edit that puts back the bytes it replaces leaves the revision, any other changes it.
// k == -1 (nothing selected) notes nothing.
void EntryEdited(const EntryList& entries, EditState& state, int k);

// A save has written the entries: Modified becomes 0 and the snapshot becomes the text of the
// selected entry k as saved, so that undoing an edit made before the save counts as a change.
// With nothing selected (k == -1) the snapshot stays.
void MarkSaved(const EntryList& entries, EditState& state, int k);

// Deletes thing entry k and its caption; returns false (and changes nothing) for a section
// marker. Throws ListIndexError when k names no caption.
bool DeleteEntry(EntryList& entries, CaptionList& captions, int k);

// The names of the section starts in document order; SectionEntryIndex gets their entry indices.
std::vector<std::string> ListSections(const EntryList& entries, const CaptionList& captions,
                                      std::vector<int>& SectionEntryIndex);

// Go's guard against a section chooser gone stale while the main window changed the document
// (entries deleted, a section start edited away). `rows` and SectionEntryIndex are what
// ListSections gave when the chooser was filled, and s is the chosen row. Returns true while row
// s still names the section start it was listed for. Otherwise lists the sections afresh into
// `rows` and SectionEntryIndex, sets s to the row of the chosen section among them (the same name
// at the same place among the rows of that name) or to -1 when it is gone, and returns false.
// Throws ListIndexError when s names no row.
bool ChosenSectionStands(const EntryList& entries, const CaptionList& captions,
                         std::vector<std::string>& rows, std::vector<int>& SectionEntryIndex,
                         int& s);

// Inserts "NewThing <type>;" directly after the section start of chooser row s, sets Modified and
// returns the new entry's index; ChosenSectionStands tells whether the row still holds. Throws
// ListIndexError, changing nothing, when the row or its entry lies outside the lists.
int InsertNewThing(EntryList& entries, CaptionList& captions, EditState& state,
                   const std::vector<int>& SectionEntryIndex, int s, const std::string& type);

}  // namespace Quillmere
