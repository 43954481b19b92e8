#include "FindNext.h"

#include <algorithm>
#include <functional>

namespace {

char foldCase(char byte) { return (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte + 32) : byte; }

struct FoldedEqual {
    bool operator()(char a, char b) const { return foldCase(a) == foldCase(b); }
};

struct FoldedHash {
    std::size_t operator()(char byte) const { return static_cast<unsigned char>(foldCase(byte)); }
};

// Finds one search text in many entries without copying or folding the entries.
class FoldedMatcher {
public:
    explicit FoldedMatcher(std::string_view text)
        : text_(textBeforeNul(text)),
          searcher_(text_.begin(), text_.end(), FoldedHash{}, FoldedEqual{}) {}

    bool matches(std::string_view entry) const {
        if (text_.empty()) return false;
        std::string_view head = textBeforeNul(entry);
        return std::search(head.begin(), head.end(), searcher_) != head.end();
    }

private:
    std::string_view text_;
    std::boyer_moore_horspool_searcher<std::string_view::const_iterator, FoldedHash, FoldedEqual>
        searcher_;
};

void resetSearch(SearchState& state) {
    state.HitCount = 0;
    state.SearchPos = 0;
    state.FirstHitFound = 0;
    state.FirstHitIndex = -1;
}

void recordHit(SearchState& state, int idx) {
    state.HitCount += 1;
    if (state.FirstHitFound == 0) {
        state.FirstHitFound = 1;
        state.FirstHitIndex = idx;
    }
}

// A miss on the last caption: the end-of-list message, or the wrap to the first hit.
FindOutcome endOfList(const CaptionList& captions, SearchState& state, FindView& view,
                      const std::string& text) {
    state.SearchPos = 0;
    if (state.HitCount == 0) {
        view.ShowInformation(NotFoundText(text));
        return FindOutcome::NotFound;
    }
    if (state.FirstHitIndex < 0 || state.FirstHitIndex >= captions.count()) {
        // The first hit was deleted meanwhile: show nothing and start afresh next time.
        resetSearch(state);
        return FindOutcome::Nothing;
    }
    view.ShowEntry(state.FirstHitIndex);
    state.SearchPos = state.FirstHitIndex + 1;
    return FindOutcome::Wrapped;
}

}  // namespace

bool EntryMatches(std::string_view entry, std::string_view text) {
    return FoldedMatcher(text).matches(entry);
}

std::string NotFoundText(const std::string& text) {
    return "You reached the end of the list.\r\nNo result were found for \"" + text + "\".";
}

void BeginFind(SearchState& state, FindView& view) {
    view.ShowFindDialog();
    state.SearchActive = 1;
    view.SetPaneReadOnly(true);
}

void EndFind(SearchState& state, FindView& view) {
    state.SearchActive = 0;
    state.HitCount = 0;
    state.SearchPos = 0;
    view.SetPaneReadOnly(false);
}

FindOutcome FindNext(const EntryList& entries, const CaptionList& captions, SearchState& state,
                     FindView& view, const std::string& text) {
    if (state.LastFindText.empty()) {
        state.LastFindText = text;
    } else if (state.LastFindText != text) {
        state.LastFindText = text;
        resetSearch(state);
    }
    FoldedMatcher matcher(text);
    int count = std::min(captions.count(), static_cast<int>(entries.size()));
    for (int idx = state.SearchPos; idx < count; ++idx) {
        bool hit = matcher.matches(entries[static_cast<std::size_t>(idx)]);
        bool last = idx == count - 1;
        if (hit) {
            view.ShowEntry(idx);
            state.SearchPos = last ? 0 : state.SearchPos + 1;
            recordHit(state, idx);
            return FindOutcome::Hit;
        }
        if (last) return endOfList(captions, state, view, text);
        state.SearchPos += 1;
    }
    return FindOutcome::Nothing;
}
