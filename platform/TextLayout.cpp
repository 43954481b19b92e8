#include "platform/TextLayout.h"

#include <QFontMetricsF>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/AnsiText.h"

namespace Quillmere {

namespace {

constexpr std::uint32_t WidestLine = INT_MAX / 2;  // scroll ranges are ints

// The sum of the advances of bytes [from, to), none of them a tab; four sums at once, so that
// the additions do not wait on each other.
std::int64_t sumAdvances(const unsigned char* from, const unsigned char* to,
                         const std::array<std::int64_t, 256>& advance) {
    std::int64_t sums[4] = {0, 0, 0, 0};
    for (; to - from >= 4; from += 4) {
        sums[0] += advance[from[0]];
        sums[1] += advance[from[1]];
        sums[2] += advance[from[2]];
        sums[3] += advance[from[3]];
    }
    for (; from < to; ++from) sums[0] += advance[*from];
    return sums[0] + sums[1] + sums[2] + sums[3];
}

const unsigned char* findTab(const unsigned char* from, const unsigned char* to) {
    const void* tab = std::memchr(from, '\t', static_cast<std::size_t>(to - from));
    return tab != nullptr ? static_cast<const unsigned char*>(tab) : to;
}

}  // namespace

void TextLayout::SetFont(const QFont& font) {
    const QFontMetricsF metrics(font);
    lineHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.ascent() + metrics.descent())));
    ascent_ = static_cast<int>(std::round(metrics.ascent()));
    for (int byte = 0; byte < 256; ++byte) {
        const QString shown = AnsiToPaneText(std::string(1, static_cast<char>(byte)));
        shown_[byte] = shown[0].unicode();
        // Rounded to whole 64ths once here, so that later sums are exact integers: 7.3 pixels
        // (467.2) become 467.
        advance_[byte] = std::llround(metrics.horizontalAdvance(shown) * 64);
        const QChar character(shown_[byte]);
        // A negative right bearing means ink past the advance: -1.5 pixels are kept as 96. Spaces
        // draw nothing, so they get none.
        overhang_[byte] = character.isSpace()
                              ? 0
                              : std::llround(std::max(0.0, -metrics.rightBearing(character)) * 64);
        kind_[byte] = character.isSpace()                    ? Space
                      : IsWordSeparator(character.unicode()) ? Other
                                                             : Word;
    }
    kind_['\t'] = Space;
    // The kept x values were summed with the old advances.
    ForgetAll();
}

namespace {

// Where bytes `piece`, none a line break, end when they start at `x`.
std::int64_t extentOf(std::string_view piece, std::int64_t x, const TextLayout& layout,
                      const std::array<std::int64_t, 256>& advance) {
    const auto* at = reinterpret_cast<const unsigned char*>(piece.data());
    const unsigned char* end = at + piece.size();
    while (at < end) {
        const unsigned char* tab = findTab(at, end);
        x += sumAdvances(at, tab, advance);
        // A tab's advance is asked for with the x it starts at, so tabs are taken one at a time
        // and not from the table.
        for (at = tab; at < end && *at == '\t'; ++at) x += layout.Advance('\t', x);
    }
    return x;
}

// How many bytes of `piece` have their right edge at most at `limit`, from `x`; moves `x` on.
std::size_t skipIn(std::string_view piece, std::int64_t& x, std::int64_t limit,
                   const TextLayout& layout, const std::array<std::int64_t, 256>& advance) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
    const std::size_t to = piece.size();
    constexpr std::size_t Block = 256;
    std::size_t at = 0;
    while (true) {
        // Whole blocks without a tab at once; a block with a tab, or the one that passes the
        // limit, byte by byte.
        while (to - at >= Block && findTab(bytes + at, bytes + at + Block) == bytes + at + Block) {
            const std::int64_t width = sumAdvances(bytes + at, bytes + at + Block, advance);
            // `x` and `at` still stand before the block here, so that the loop below can find the
            // byte within it; a right edge exactly at `limit` still fits.
            if (x + width > limit) break;
            x += width;
            at += Block;
        }
        for (const std::size_t stop = std::min(to, at + Block); at < stop; ++at) {
            const std::int64_t step = layout.Advance(bytes[at], x);
            if (x + step > limit) return at;
            x += step;
        }
        if (at == to) return at;
    }
}

// A walk this long leaves a checkpoint behind.
constexpr std::size_t CheckpointDistance = 4096;

}  // namespace

// The text may come in two pieces; the x reached in the first carries into the second, so a tab
// there is placed as in unbroken text.
std::int64_t TextLayout::Extent(std::size_t from, std::size_t to, std::int64_t x) const {
    const LineText::Pieces pieces = text_.Range(from, to);
    x = extentOf(pieces.first, x, *this, advance_);
    return extentOf(pieces.second, x, *this, advance_);
}

std::size_t TextLayout::Skip(std::size_t from, std::size_t to, std::int64_t& x,
                             std::int64_t limit) const {
    const LineText::Pieces pieces = text_.Range(from, to);
    const std::size_t first = skipIn(pieces.first, x, limit, *this, advance_);
    if (first < pieces.first.size()) return from + first;
    return from + first + skipIn(pieces.second, x, limit, *this, advance_);
}

// A checkpoint counts only within this line, as its x is measured from the line's start; without
// one the walk begins at the start with x 0.
TextLayout::Checkpoint TextLayout::NearestBefore(std::size_t lineStart,
                                                 std::size_t position) const {
    Checkpoint best{lineStart, 0};
    for (const Checkpoint& checkpoint : checkpoints_) {
        if (checkpoint.position >= lineStart && checkpoint.position <= position &&
            checkpoint.position > best.position)
            best = checkpoint;
    }
    return best;
}

// Bounded by the line's end as well, since x alone cannot tell which line a checkpoint belongs to.
// A negative `x` gives the line's start.
TextLayout::Checkpoint TextLayout::NearestLeftOf(std::size_t lineStart, std::size_t lineEnd,
                                                 std::int64_t x) const {
    Checkpoint best{lineStart, 0};
    for (const Checkpoint& checkpoint : checkpoints_) {
        if (checkpoint.position >= lineStart && checkpoint.position <= lineEnd &&
            checkpoint.x <= x && checkpoint.x > best.x)
            best = checkpoint;
    }
    return best;
}

// The slots are reused in turn. In a 10,000-byte line without checkpoints, asking for the end
// walks it all and leaves one there; asking again walks nothing and stores nothing.
void TextLayout::Remember(Checkpoint checkpoint, std::size_t walked) const {
    if (walked < CheckpointDistance) return;
    checkpoints_[nextCheckpoint_] = checkpoint;
    nextCheckpoint_ = (nextCheckpoint_ + 1) % checkpoints_.size();
}

void TextLayout::Forget(std::size_t after) {
    for (Checkpoint& checkpoint : checkpoints_) {
        // One exactly at `after` stays: its x depends only on the bytes before it.
        if (checkpoint.position > after) checkpoint = Checkpoint{};
    }
}

void TextLayout::ForgetAll() { checkpoints_.fill(Checkpoint{}); }

std::int64_t TextLayout::X64Of(std::size_t position) const {
    const Checkpoint from = NearestBefore(text_.LineStart(text_.LineOf(position)), position);
    const std::int64_t x = Extent(from.position, position, from.x);
    Remember({position, x}, position - from.position);
    return x;
}

std::size_t TextLayout::SkipInLine(std::size_t line, std::int64_t& x, std::int64_t limit) const {
    const std::size_t end = text_.LineEnd(line);
    const Checkpoint from = NearestLeftOf(text_.LineStart(line), end, limit);
    x = from.x;
    const std::size_t at = Skip(from.position, end, x, limit);
    Remember({at, x}, at - from.position);
    return at;
}

std::size_t TextLayout::PositionAtX(std::size_t line, double x) const {
    const auto target = static_cast<std::int64_t>(std::floor(x * 64));
    const std::size_t end = text_.LineEnd(line);
    std::int64_t atX = 0;
    const std::size_t at = SkipInLine(line, atX, target);
    if (at == end) return end;
    const std::int64_t advance = Advance(static_cast<unsigned char>(text_.At(at)), atX);
    // With atX 0 and an advance of 448 (7 pixels), x 3.5 gives target 224 and 448 <= 448, so `at`;
    // x 3.6 gives 230 and 460, so the next edge.
    return 2 * (target - atX) <= advance ? at : at + 1;  // halfway: the edge before
}

// A line `x` wide in 64ths, in whole pixels; a glyph that reaches past its advance at the end
// of the line widens it by as much.
std::uint32_t TextLayout::Pixels(std::size_t line, std::int64_t x) const {
    const std::size_t start = text_.LineStart(line);
    const std::size_t end = text_.LineEnd(line);
    if (end > start) x += overhang_[static_cast<unsigned char>(text_.At(end - 1))];
    // The fraction is dropped: 700 gives 10 pixels. The cap comes before the narrowing to 32 bits,
    // which a huge width would otherwise wrap.
    return static_cast<std::uint32_t>(std::min<std::int64_t>(x / 64, WidestLine));
}

void TextLayout::MeasureAllLines() {
    StartMeasuring();
    while (MeasureSome(static_cast<std::size_t>(-1))) {
    }
}

void TextLayout::StartMeasuring() {
    ForgetAll();
    widths_.clear();
    if (widths_.capacity() > 4 * text_.LineCount() + 1024) widths_.shrink_to_fit();
    widest_ = 0;
}

bool TextLayout::MeasureSome(std::size_t bytes) {
    const std::size_t lines = text_.LineCount();
    std::size_t measured = 0;
    for (std::size_t line = widths_.size(); line < lines && measured < bytes; ++line) {
        const std::size_t start = text_.LineStart(line);
        const std::size_t end = text_.LineEnd(line);
        widths_.push_back(Pixels(line, Extent(start, end, 0)));
        widest_ = std::max(widest_, widths_.back());
        measured += end - start + 2;
    }
    return widths_.size() < lines;
}

bool TextLayout::Reach(std::size_t line) {
    if (line < widths_.size() || line >= text_.LineCount()) return false;
    const std::uint32_t width = Pixels(line, X64Of(text_.LineEnd(line)));
    if (width <= widest_) return false;
    widest_ = width;
    return true;
}

// What lies before the edit keeps its place: the lines it touched are measured on from their
// checkpoints there. Lines not measured yet are left to MeasureSome.
void TextLayout::Replaced(const LineText::Change& change) {
    Forget(change.from);
    std::vector<std::uint32_t> added(change.added);
    for (std::size_t line = 0; line < change.added; ++line)
        added[line] = Pixels(change.first + line, X64Of(text_.LineEnd(change.first + line)));
    const std::uint32_t addedWidest = *std::max_element(added.begin(), added.end());
    std::uint32_t removedWidest = 0;
    if (change.first < widths_.size()) {
        // Beyond the measured lines, the replaced ones go with them; the new ones are kept.
        const auto first = widths_.begin() + static_cast<std::ptrdiff_t>(change.first);
        const auto removedEnd = first + static_cast<std::ptrdiff_t>(std::min(
                                            change.removed, widths_.size() - change.first));
        removedWidest = *std::max_element(first, removedEnd);
        widths_.insert(widths_.erase(first, removedEnd), added.begin(), added.end());
    }
    if (addedWidest >= widest_) {
        widest_ = addedWidest;
    } else if (removedWidest == widest_) {
        widest_ = widths_.empty() ? 0 : *std::max_element(widths_.begin(), widths_.end());
    }
}

}  // namespace Quillmere
