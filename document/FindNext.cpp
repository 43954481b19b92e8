#include "document/FindNext.h"

#include <algorithm>

#include "rtl/System.h"

namespace Quillmere {

namespace {

constexpr std::size_t FoldBlockSize = 1 << 16;

// Folds A-Z to a-z. Byte arithmetic over raw pointers that cannot alias, in runs of a fixed
// length: the compiler turns the runs into vector instructions at -O2 as well as at -O3.
void foldBytes(const char* text, char* out, std::size_t size) {
    const auto* __restrict from = reinterpret_cast<const unsigned char*>(text);
    auto* __restrict to = reinterpret_cast<unsigned char*>(out);
    auto fold = [](unsigned char byte) {
        unsigned char fromA = static_cast<unsigned char>(byte - 'A');
        return static_cast<unsigned char>(byte | (fromA < 26 ? 0x20 : 0));
    };
    constexpr std::size_t Run = 32;
    std::size_t i = 0;
    for (; i + Run <= size; i += Run) {
        for (std::size_t k = 0; k < Run; ++k) to[i + k] = fold(from[i + k]);
    }
    for (; i < size; ++i) to[i] = fold(from[i]);
}

void foldInto(std::string& out, std::string_view text) {
    out.resize(text.size());
    foldBytes(text.data(), out.data(), text.size());
}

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

// Shows entry k with the search text's first occurrence in it selected; an entry that no longer
// holds the text (the wrap's first hit, changed meanwhile) is shown with nothing selected.
void showHit(FindView& view, const TextMatcher& matcher, int k, std::size_t at) {
    view.ShowEntry(k);
    if (at != std::string_view::npos) view.ShowFoundText(at, at + matcher.size());
}

// A miss on the last caption: the end-of-list message, or the wrap to the first hit.
FindOutcome endOfList(const EntryList& entries, const CaptionList& captions, SearchState& state,
                      FindView& view, TextMatcher& matcher, const std::string& text) {
    state.SearchPos = 0;
    if (state.HitCount == 0) {
        view.ShowInformation(NotFoundText(text));
        return FindOutcome::NotFound;
    }
    const int first = state.FirstHitIndex;
    if (first < 0 || first >= captions.count()) {
        // The first hit was deleted meanwhile: show nothing and start afresh next time.
        resetSearch(state);
        return FindOutcome::Nothing;
    }
    const auto k = static_cast<std::size_t>(first);
    showHit(view, matcher, first,
            k < entries.size() ? matcher.find(entries[k].Bytes()) : std::string_view::npos);
    state.SearchPos = first + 1;
    return FindOutcome::Wrapped;
}

}  // namespace

// The block buffer is sized once, so folding a block never first fills it with zeros.
TextMatcher::TextMatcher(std::string_view text) {
    foldInto(foldedText_, textBeforeNul(text));
    if (!foldedText_.empty()) foldedBlock_.resize(FoldBlockSize + foldedText_.size() - 1);
}

// The entry is folded a block at a time, each block overlapping the next by the text's length
// less one, so the work stays linear and the memory small whatever the entry's size.
std::size_t TextMatcher::find(std::string_view entry) {
    if (foldedText_.empty()) return std::string_view::npos;
    std::string_view head = textBeforeNul(entry);
    const std::size_t overlap = foldedText_.size() - 1;
    for (std::size_t start = 0; start + overlap < head.size(); start += FoldBlockSize) {
        std::string_view block = head.substr(start, FoldBlockSize + overlap);
        foldBytes(block.data(), foldedBlock_.data(), block.size());
        const char* found =
            FindBytes(foldedBlock_.data(), block.size(), foldedText_.data(), foldedText_.size());
        if (found != nullptr) return start + static_cast<std::size_t>(found - foldedBlock_.data());
    }
    return std::string_view::npos;
}

bool EntryMatches(std::string_view entry, std::string_view text) {
    return TextMatcher(text).matches(entry);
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
    TextMatcher matcher(text);
    int count = std::min(captions.count(), static_cast<int>(entries.size()));
    for (int idx = state.SearchPos; idx < count; ++idx) {
        const std::size_t at = matcher.find(entries[static_cast<std::size_t>(idx)].Bytes());
        const bool last = idx == count - 1;
        if (at != std::string_view::npos) {
            showHit(view, matcher, idx, at);
            state.SearchPos = last ? 0 : state.SearchPos + 1;
            recordHit(state, idx);
            return FindOutcome::Hit;
        }
        if (last) return endOfList(entries, captions, state, view, matcher, text);
        state.SearchPos += 1;
    }
    return FindOutcome::Nothing;
}

}  // namespace Quillmere
