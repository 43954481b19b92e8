// Find Next: one hit per press, forward in caption order, wrapping to the first hit.
#pragma once

#include <string>
#include <string_view>

#include "document/Unit3.h"

namespace Quillmere {

// The search fields of the main window, with their start values.
struct SearchState {
    int SearchPos = 0;
    int HitCount = 0;
    int SearchActive = 0;
    int FirstHitFound = 0;
    int FirstHitIndex = -1;
    std::string LastFindText;
};

// What the search needs of the main window.
class FindView {
  public:
    virtual ~FindView() = default;
    // Sets the content pane to entry k, then selects caption k, and takes its snapshot as a click
    // does; the pane keeps its read-only state.
    virtual void ShowEntry(int k) = 0;
    // After ShowEntry: selects bytes [from, to) of the shown text and scrolls them into view.
    virtual void ShowFoundText(std::size_t from, std::size_t to) = 0;
    // The information box at the end of the list.
    virtual void ShowInformation(const std::string& text) = 0;
    virtual void SetPaneReadOnly(bool readOnly) = 0;
    // Shows the find dialog, or brings it to the front when it is already shown.
    virtual void ShowFindDialog() = 0;
};

void BeginFind(SearchState& state, FindView& view);
void EndFind(SearchState& state, FindView& view);

enum class FindOutcome { Nothing, Hit, NotFound, Wrapped };

// One press of Find Next with search text `text`.
FindOutcome FindNext(const EntryList& entries, const CaptionList& captions, SearchState& state,
                     FindView& view, const std::string& text);

// Finds one search text in many entries: letters A-Z in any case, each text up to its first NUL.
// An empty text matches nothing. Linear in the entry's length, whatever the text.
class TextMatcher {
  public:
    explicit TextMatcher(std::string_view text);
    bool matches(std::string_view entry) { return find(entry) != std::string_view::npos; }
    // Where the text first occurs in `entry`, or npos.
    std::size_t find(std::string_view entry);
    // The length of the text as it is matched: up to its first NUL.
    std::size_t size() const { return foldedText_.size(); }

  private:
    std::string foldedText_;
    std::string foldedBlock_;
};

// True when `text` occurs in `entry` as TextMatcher finds it.
bool EntryMatches(std::string_view entry, std::string_view text);

// The end-of-list message for a search text that found nothing.
std::string NotFoundText(const std::string& text);

}  // namespace Quillmere
