#include "text/LineText.h"

#include <algorithm>
#include <cstring>

namespace Quillmere {

void LineText::Reset(std::string bytes) {
    buffer_ = std::move(bytes);
    gapStart_ = buffer_.size();
    gapLength_ = 0;
    starts_.clear();
    starts_.push_back(0);
    stepLine_ = 0;
    step_ = 0;
    FindStarts(1, Size(), starts_);
    starts_.shrink_to_fit();
    stepLine_ = starts_.size() - 1;
    // Room the string has already becomes the gap, at the end.
    if (buffer_.capacity() > buffer_.size()) WidenGap(buffer_.capacity() - buffer_.size());
}

LineText::Pieces LineText::Range(std::size_t from, std::size_t to) const {
    const char* data = buffer_.data();
    if (to <= gapStart_) return {{data + from, to - from}, {}};
    if (from >= gapStart_) return {{data + from + gapLength_, to - from}, {}};
    return {{data + from, gapStart_ - from}, {data + gapStart_ + gapLength_, to - gapStart_}};
}

std::string LineText::Copy(std::size_t from, std::size_t to) const {
    const Pieces pieces = Range(from, to);
    std::string bytes;
    bytes.reserve(to - from);
    bytes.append(pieces.first).append(pieces.second);
    return bytes;
}

bool LineText::Equals(std::string_view bytes) const {
    if (bytes.size() != Size()) return false;
    const Pieces pieces = Range(0, Size());
    return bytes.substr(0, pieces.first.size()) == pieces.first &&
           bytes.substr(pieces.first.size()) == pieces.second;
}

const std::string& LineText::Bytes() const {
    if (gapLength_ != 0) {
        MoveGap(Size());
        buffer_.resize(Size());
        gapLength_ = 0;
    }
    return buffer_;
}

void LineText::PrepareEditAt(std::size_t position) {
    if (gapLength_ == 0) WidenGap(1);
    MoveGap(std::min(position, Size()));
}

void LineText::MoveGap(std::size_t position) const {
    char* data = buffer_.data();
    if (position < gapStart_) {
        std::memmove(data + position + gapLength_, data + position, gapStart_ - position);
    } else if (position > gapStart_) {
        std::memmove(data + gapStart_, data + gapStart_ + gapLength_, position - gapStart_);
    }
    gapStart_ = position;
}

void LineText::WidenGap(std::size_t length) {
    if (gapLength_ >= length) return;
    // Within the string's room when it has enough; otherwise it grows by an eighth as well, so
    // that growing stays rare. The bytes after the gap move to the new end.
    std::size_t size = buffer_.size() + length - gapLength_;
    if (size > buffer_.capacity()) size += std::max<std::size_t>(Size() / 8, 4096);
    size = std::max(size, buffer_.capacity());
    const std::size_t tail = buffer_.size() - gapStart_ - gapLength_;
    buffer_.resize(size);
    char* data = buffer_.data();
    std::memmove(data + size - tail, data + gapStart_ + gapLength_, tail);
    gapLength_ = size - gapStart_ - tail;
}

void LineText::StepTo(std::size_t line) {
    if (step_ != 0) {
        for (; stepLine_ < line; ++stepLine_) starts_[stepLine_ + 1] += step_;
        for (; stepLine_ > line; --stepLine_) starts_[stepLine_] -= step_;
    }
    stepLine_ = line;
}

// The byte after each CR LF whose LF lies in [after, upTo).
void LineText::FindStarts(std::size_t after, std::size_t upTo,
                          std::vector<std::size_t>& found) const {
    if (after >= upTo) return;
    const Pieces pieces = Range(after, upTo);
    std::size_t base = after;
    for (const std::string_view piece : {pieces.first, pieces.second}) {
        std::size_t at = 0;
        while (at < piece.size()) {
            const void* lf = std::memchr(piece.data() + at, '\n', piece.size() - at);
            if (lf == nullptr) break;
            const auto offset =
                static_cast<std::size_t>(static_cast<const char*>(lf) - piece.data());
            const std::size_t position = base + offset;
            if (position > 0 && At(position - 1) == '\r') found.push_back(position + 1);
            at = offset + 1;
        }
        base += piece.size();
    }
}

std::size_t LineText::LineOf(std::size_t position) const {
    std::size_t low = 0;  // the last line known to start at or before `position`
    std::size_t high = starts_.size();
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (LineStart(middle) <= position) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return low;
}

// Line L starts at character LineStart(L) - L, which grows with L.
std::size_t LineText::PositionOfCharacter(std::size_t character) const {
    std::size_t low = 0;
    std::size_t high = starts_.size();
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (LineStart(middle) - middle <= character) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return std::min(character + low, LineEnd(low));
}

std::size_t LineText::Next(std::size_t position) const {
    const std::size_t size = Size();
    if (position >= size) return size;
    if (At(position) == '\r' && position + 1 < size && At(position + 1) == '\n')
        return position + 2;
    return position + 1;
}

std::size_t LineText::Previous(std::size_t position) const {
    if (position == 0) return 0;
    if (position >= 2 && At(position - 1) == '\n' && At(position - 2) == '\r') return position - 2;
    return position - 1;
}

std::size_t LineText::Valid(std::size_t position) const {
    position = std::min(position, Size());
    if (position > 0 && position < Size() && At(position - 1) == '\r' && At(position) == '\n')
        return position + 1;
    return position;
}

// A line break can appear or vanish only where the bytes changed or at their two edges: the
// lines from the one holding the byte before `from` to the one holding the byte after the new
// bytes are found again; the starts after them only move.
LineText::Change LineText::Replace(std::size_t from, std::size_t to, std::string_view bytes) {
    to = std::min(to, Size());
    from = std::min(from, to);
    const std::size_t first = LineOf(from == 0 ? 0 : from - 1);
    // Old starts in (LineStart(first), to + 1] may change; later ones shift.
    const std::size_t removed = LineOf(to + 1) - first;

    MoveGap(from);
    gapLength_ += to - from;
    WidenGap(bytes.size());
    std::memcpy(buffer_.data() + gapStart_, bytes.data(), bytes.size());
    gapStart_ += bytes.size();
    gapLength_ -= bytes.size();

    // The starts after the replaced lines take the shift, pending.
    StepTo(first + removed);
    step_ += bytes.size() - (to - from);
    std::vector<std::size_t> found;
    // No line starts between the first line's start and `from`: the LF before `from` is the
    // first that can end a line again.
    FindStarts(from == 0 ? 0 : from - 1, std::min(Size(), from + bytes.size() + 1), found);
    const auto at = starts_.begin() + static_cast<std::ptrdiff_t>(first) + 1;
    const std::size_t kept = std::min(removed, found.size());
    std::copy(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(kept), at);
    if (found.size() > removed) {
        starts_.insert(at + static_cast<std::ptrdiff_t>(removed),
                       found.begin() + static_cast<std::ptrdiff_t>(removed), found.end());
    } else {
        starts_.erase(at + static_cast<std::ptrdiff_t>(found.size()),
                      at + static_cast<std::ptrdiff_t>(removed));
    }
    stepLine_ = first + found.size();
    return {first, removed + 1, found.size() + 1, from, to - from, bytes.size()};
}

}  // namespace Quillmere
