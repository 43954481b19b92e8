#include "text/LineText.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>

#include "rtl/ByteMasks.h"

namespace Quillmere {

namespace {

// Revisions are handed out from one counter, so that no two texts share one.
std::atomic<std::uint64_t> lastRevision{0};

constexpr MaskedByteSet LineBreakBytes = {'\n', '\r', '\n', '\n', '\n', '\n', '\n'};
constexpr std::size_t BlocksAtOnce = 64;

// Calls onBlock(index, lf, cr) with the LF and CR masks of each whole block of 64 bytes.
template <class OnBlock>
void forEachBlock(std::string_view bytes, OnBlock&& onBlock) {
    std::array<BlockByteMasks, BlocksAtOnce> masks;
    const std::size_t whole = bytes.size() / 64;
    for (std::size_t block = 0; block < whole; block += BlocksAtOnce) {
        const std::size_t count = std::min(BlocksAtOnce, whole - block);
        MasksOfBlocks(bytes.data() + 64 * block, count, LineBreakBytes, masks.data());
        for (std::size_t k = 0; k < count; ++k) onBlock(block + k, masks[k][0], masks[k][1]);
    }
}

}  // namespace

LineText::Data::~Data() { std::free(bytes); }

LineText::LineText() : data_(std::make_shared<Data>()) {
    data_->lines = std::make_unique<Lines>();
    data_->lines->starts.push_back(0);
}

LineText::LineText(std::string_view bytes) : data_(std::make_shared<Data>()) { Assign(bytes); }

LineText::LineText(const LineText& other) : data_(std::make_shared<Data>()) {
    const Pieces pieces = other.Range(0, other.Size());
    Assign(pieces.first);
    if (!pieces.second.empty()) {
        WidenGap(pieces.second.size(), false);
        std::memcpy(data_->bytes + data_->gapStart, pieces.second.data(), pieces.second.size());
        data_->gapStart += pieces.second.size();
        data_->gapLength -= pieces.second.size();
    }
}

LineText& LineText::operator=(const LineText& other) {
    if (this != &other) *this = LineText(other);
    return *this;
}

// Exactly the bytes' size: a text that is only kept carries no room.
void LineText::Assign(std::string_view bytes) {
    Data& data = *data_;
    if (bytes.size() > data.allocated) {
        char* grown = static_cast<char*>(std::realloc(data.bytes, bytes.size()));
        if (grown == nullptr) throw std::bad_alloc();
        data.bytes = grown;
    }
    data.allocated = std::max(data.allocated, bytes.size());
    if (!bytes.empty()) std::memcpy(data.bytes, bytes.data(), bytes.size());
    data.gapStart = bytes.size();
    data.gapLength = data.allocated - bytes.size();
    data.lines.reset();
    Changed();
}

void LineText::Reset(std::string_view bytes) {
    if (data_ == nullptr) data_ = std::make_shared<Data>();
    Assign(bytes);
    IndexLines();
}

// The bytes in one piece are looked at 64 at a time for their CRs and LFs, whose bit masks give
// the line breaks; the room for the starts is counted first, so that a large text's index is
// made in place, never copied as it grows.
void LineText::IndexLines() {
    if (data_->lines != nullptr) return;
    auto lines = std::make_unique<Lines>();
    const std::string_view bytes = Bytes();
    std::size_t lineFeeds = 0;
    forEachBlock(bytes, [&](std::size_t, std::uint64_t lf, std::uint64_t) {
        lineFeeds += static_cast<std::size_t>(std::popcount(lf));
    });
    const std::size_t whole = bytes.size() / 64;
    lines->starts.reserve(2 + lineFeeds + bytes.size() - 64 * whole);
    lines->starts.push_back(0);
    std::uint64_t crBefore = 0;  // the last byte of the block before was a CR
    forEachBlock(bytes, [&](std::size_t block, std::uint64_t lf, std::uint64_t cr) {
        for (std::uint64_t breaks = lf & (cr << 1 | crBefore); breaks != 0; breaks &= breaks - 1)
            lines->starts.push_back(64 * block + static_cast<std::size_t>(std::countr_zero(breaks)) +
                                    1);
        crBefore = cr >> 63;
    });
    FindStarts(std::max<std::size_t>(64 * whole, 1), Size(), lines->starts);
    lines->stepLine = lines->starts.size() - 1;
    data_->lines = std::move(lines);
}

std::uint64_t LineText::Revision() const {
    if (data_->revision == 0) data_->revision = lastRevision.fetch_add(1) + 1;
    return data_->revision;
}

void LineText::Append(std::string_view bytes) {
    if (bytes.empty()) return;
    MoveGap(Size());
    WidenGap(bytes.size());
    Data& data = *data_;
    std::memcpy(data.bytes + data.gapStart, bytes.data(), bytes.size());
    data.gapStart += bytes.size();
    data.gapLength -= bytes.size();
    Changed();
}

void LineText::Clear(std::size_t keep) {
    Data& data = *data_;
    if (data.allocated > keep) {
        std::free(data.bytes);
        data.bytes = nullptr;
        data.allocated = 0;
    }
    data.gapStart = 0;
    data.gapLength = data.allocated;
    if (data.lines != nullptr) {
        data.lines->starts.assign(1, 0);
        data.lines->stepLine = 0;
        data.lines->step = 0;
    }
    Changed();
}

LineText::Pieces LineText::Range(std::size_t from, std::size_t to) const {
    const Data& data = *data_;
    const char* bytes = data.bytes;
    if (to <= data.gapStart) return {{bytes + from, to - from}, {}};
    if (from >= data.gapStart) return {{bytes + from + data.gapLength, to - from}, {}};
    return {{bytes + from, data.gapStart - from},
            {bytes + data.gapStart + data.gapLength, to - data.gapStart}};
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

std::string_view LineText::Bytes() const {
    MoveGap(Size());
    return {data_->bytes, Size()};
}

void LineText::PrepareEditAt(std::size_t position) {
    if (data_->gapLength == 0) WidenGap(1);
    MoveGap(std::min(position, Size()));
}

void LineText::MoveGap(std::size_t position) const {
    Data& data = *data_;
    if (position == data.gapStart) return;
    char* bytes = data.bytes;
    if (position < data.gapStart) {
        std::memmove(bytes + position + data.gapLength, bytes + position, data.gapStart - position);
    } else if (position > data.gapStart) {
        std::memmove(bytes + data.gapStart, bytes + data.gapStart + data.gapLength,
                     position - data.gapStart);
    }
    data.gapStart = position;
}

// The block grows by an eighth as well, so that growing stays rare; a large block grows in
// place (the C heap maps it anew), so only the bytes after the gap move, to the new end.
void LineText::WidenGap(std::size_t length, bool grow) {
    Data& data = *data_;
    if (data.gapLength >= length) return;
    std::size_t size = data.allocated + length - data.gapLength;
    if (grow) size += std::max<std::size_t>(Size() / 8, 4096);
    char* grown = static_cast<char*>(std::realloc(data.bytes, size));
    if (grown == nullptr) throw std::bad_alloc();
    const std::size_t tail = data.allocated - data.gapStart - data.gapLength;
    std::memmove(grown + size - tail, grown + data.gapStart + data.gapLength, tail);
    data.bytes = grown;
    data.allocated = size;
    data.gapLength = size - data.gapStart - tail;
}

void LineText::StepTo(std::size_t line) {
    Lines& lines = *data_->lines;
    if (lines.step != 0) {
        for (; lines.stepLine < line; ++lines.stepLine)
            lines.starts[lines.stepLine + 1] += lines.step;
        for (; lines.stepLine > line; --lines.stepLine) lines.starts[lines.stepLine] -= lines.step;
    }
    lines.stepLine = line;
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
    std::size_t high = LineCount();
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
    std::size_t high = LineCount();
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
    const bool indexed = HasLineIndex();
    const std::size_t first = indexed ? LineOf(from == 0 ? 0 : from - 1) : 0;
    // Old starts in (LineStart(first), to + 1] may change; later ones shift.
    const std::size_t removed = indexed ? LineOf(to + 1) - first : 0;

    MoveGap(from);
    Data& gap = *data_;
    const bool same = to - from == bytes.size() &&
                      (bytes.empty() || std::memcmp(gap.bytes + gap.gapStart + gap.gapLength,
                                                    bytes.data(), bytes.size()) == 0);
    gap.gapLength += to - from;
    WidenGap(bytes.size());
    Data& data = *data_;
    if (!bytes.empty()) std::memcpy(data.bytes + data.gapStart, bytes.data(), bytes.size());
    data.gapStart += bytes.size();
    data.gapLength -= bytes.size();
    if (!same) Changed();
    if (!indexed) return {0, 0, 0, from, to - from, bytes.size()};

    // The starts after the replaced lines take the shift, pending.
    StepTo(first + removed);
    Lines& lines = *data.lines;
    lines.step += bytes.size() - (to - from);
    std::vector<std::size_t> found;
    // No line starts between the first line's start and `from`: the LF before `from` is the
    // first that can end a line again.
    FindStarts(from == 0 ? 0 : from - 1, std::min(Size(), from + bytes.size() + 1), found);
    std::vector<std::size_t>& starts = lines.starts;
    const auto at = starts.begin() + static_cast<std::ptrdiff_t>(first) + 1;
    const std::size_t kept = std::min(removed, found.size());
    std::copy(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(kept), at);
    if (found.size() > removed) {
        starts.insert(at + static_cast<std::ptrdiff_t>(removed),
                      found.begin() + static_cast<std::ptrdiff_t>(removed), found.end());
    } else {
        starts.erase(at + static_cast<std::ptrdiff_t>(found.size()),
                     at + static_cast<std::ptrdiff_t>(removed));
    }
    lines.stepLine = first + found.size();
    return {first, removed + 1, found.size() + 1, from, to - from, bytes.size()};
}

bool operator==(const LineText& text, std::string_view bytes) { return text.Equals(bytes); }

// Compared piece by piece, wherever the two gaps lie.
bool operator==(const LineText& a, const LineText& b) {
    if (a.SharesWith(b)) return true;
    if (a.Size() != b.Size()) return false;
    const LineText::Pieces ofA = a.Range(0, a.Size());
    const LineText::Pieces ofB = b.Range(0, b.Size());
    std::string_view left[2] = {ofA.first, ofA.second};
    std::string_view right[2] = {ofB.first, ofB.second};
    for (int l = 0, r = 0; l < 2 && r < 2;) {
        const std::size_t n = std::min(left[l].size(), right[r].size());
        if (left[l].substr(0, n) != right[r].substr(0, n)) return false;
        left[l].remove_prefix(n);
        right[r].remove_prefix(n);
        if (left[l].empty()) ++l;
        if (right[r].empty()) ++r;
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const LineText& text) {
    const LineText::Pieces pieces = text.Range(0, text.Size());
    return out << pieces.first << pieces.second;
}

}  // namespace Quillmere
