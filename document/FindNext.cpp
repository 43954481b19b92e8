#include "document/FindNext.h"

#include <string.h>

#include <algorithm>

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

// The block buffer is sized once, so folding a block never first fills it with zeros.
TextMatcher::TextMatcher(std::string_view text) {
    foldInto(foldedText_, textBeforeNul(text));
    if (!foldedText_.empty()) foldedBlock_.resize(FoldBlockSize + foldedText_.size() - 1);
}

// The entry is folded a block at a time, each block overlapping the next by the text's length
// less one, so the work stays linear and the memory small whatever the entry's size.
bool TextMatcher::matches(std::string_view entry) {
    if (foldedText_.empty()) return false;
    std::string_view head = textBeforeNul(entry);
    const std::size_t overlap = foldedText_.size() - 1;
    for (std::size_t start = 0; start + overlap < head.size(); start += FoldBlockSize) {
        std::string_view block = head.substr(start, FoldBlockSize + overlap);
        foldBytes(block.data(), foldedBlock_.data(), block.size());
        if (::memmem(foldedBlock_.data(), block.size(), foldedText_.data(), foldedText_.size()) !=
            nullptr)
            return true;
    }
    return false;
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
