#include "text/LineText.h"

#include <algorithm>
#include <cstring>

namespace {

// Appends the start of every line that begins in (after, upTo]: the byte after each CR LF whose
// LF lies in [after, upTo). `after` must not follow a CR that belongs with it.
void findStarts(const std::string& bytes, std::size_t after, std::size_t upTo,
                std::vector<std::size_t>& starts) {
    const char* data = bytes.data();
    std::size_t at = after;
    while (at < upTo) {
        const void* found = std::memchr(data + at, '\n', upTo - at);
        if (found == nullptr) break;
        const auto lf = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        if (lf > 0 && data[lf - 1] == '\r') starts.push_back(lf + 1);
        at = lf + 1;
    }
}

}  // namespace

void LineText::Reset(std::string bytes) {
    bytes_ = std::move(bytes);
    starts_.clear();
    starts_.push_back(0);
    findStarts(bytes_, 1, bytes_.size(), starts_);
    starts_.shrink_to_fit();
}

std::size_t LineText::LineOf(std::size_t position) const {
    return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), position) -
                                    starts_.begin()) -
           1;
}

// Line L starts at character starts_[L] - L, which grows with L.
std::size_t LineText::PositionOfCharacter(std::size_t character) const {
    std::size_t low = 0;  // the last line known to start at or before `character`
    std::size_t high = starts_.size();
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (starts_[middle] - middle <= character) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return std::min(character + low, LineEnd(low));
}

std::size_t LineText::Next(std::size_t position) const {
    if (position >= bytes_.size()) return bytes_.size();
    if (bytes_[position] == '\r' && position + 1 < bytes_.size() && bytes_[position + 1] == '\n')
        return position + 2;
    return position + 1;
}

std::size_t LineText::Previous(std::size_t position) const {
    if (position == 0) return 0;
    if (position >= 2 && bytes_[position - 1] == '\n' && bytes_[position - 2] == '\r')
        return position - 2;
    return position - 1;
}

std::size_t LineText::Valid(std::size_t position) const {
    position = std::min(position, bytes_.size());
    if (position > 0 && position < bytes_.size() && bytes_[position - 1] == '\r' &&
        bytes_[position] == '\n')
        return position + 1;
    return position;
}

// A line break can appear or vanish only where the bytes changed or at their two edges: the
// lines from the one holding the byte before `from` to the one holding the byte after the new
// bytes are found again; the starts after them only move.
LineText::Change LineText::Replace(std::size_t from, std::size_t to, std::string_view bytes) {
    to = std::min(to, bytes_.size());
    from = std::min(from, to);
    const std::size_t first = LineOf(from == 0 ? 0 : from - 1);
    // Old starts in (starts_[first], to + 1] may change; later ones shift.
    const auto oldBegin = starts_.begin() + static_cast<std::ptrdiff_t>(first) + 1;
    const auto oldEnd = std::upper_bound(oldBegin, starts_.end(), to + 1);
    const std::size_t removed = static_cast<std::size_t>(oldEnd - oldBegin);

    bytes_.replace(from, to - from, bytes);
    const std::size_t newEdge = std::min(bytes_.size(), from + bytes.size() + 1);
    std::vector<std::size_t> found;
    findStarts(bytes_, std::max<std::size_t>(starts_[first], 1), newEdge, found);

    const std::ptrdiff_t shift =
        static_cast<std::ptrdiff_t>(bytes.size()) - static_cast<std::ptrdiff_t>(to - from);
    const auto kept = starts_.erase(oldBegin, oldEnd);
    for (auto at = kept; at != starts_.end(); ++at) {
        *at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*at) + shift);
    }
    starts_.insert(kept, found.begin(), found.end());
    return {first, removed + 1, found.size() + 1};
}
