#include "platform/TextLayout.h"

#include <QFontMetricsF>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/AnsiText.h"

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
        advance_[byte] = std::llround(metrics.horizontalAdvance(shown) * 64);
        overhang_[byte] = shown[0].isSpace()
                              ? 0
                              : std::llround(std::max(0.0, -metrics.rightBearing(shown[0])) * 64);
        const QChar character(shown_[byte]);
        kind_[byte] = character.isSpace()                    ? Space
                      : IsWordSeparator(character.unicode()) ? Other
                                                             : Word;
    }
    kind_['\t'] = Space;
}

std::int64_t TextLayout::Extent(std::size_t from, std::size_t to, std::int64_t x) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.Bytes().data());
    const unsigned char* at = bytes + from;
    const unsigned char* end = bytes + to;
    while (at < end) {
        const unsigned char* tab = findTab(at, end);
        x += sumAdvances(at, tab, advance_);
        for (at = tab; at < end && *at == '\t'; ++at) x += Advance('\t', x);
    }
    return x;
}

std::size_t TextLayout::Skip(std::size_t from, std::size_t to, std::int64_t& x,
                             std::int64_t limit) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.Bytes().data());
    constexpr std::size_t Block = 256;
    std::size_t at = from;
    while (true) {
        // Whole blocks without a tab at once; a block with a tab, or the one that passes the
        // limit, byte by byte.
        while (to - at >= Block && findTab(bytes + at, bytes + at + Block) == bytes + at + Block) {
            const std::int64_t width = sumAdvances(bytes + at, bytes + at + Block, advance_);
            if (x + width > limit) break;
            x += width;
            at += Block;
        }
        for (const std::size_t stop = std::min(to, at + Block); at < stop; ++at) {
            const std::int64_t advance = Advance(bytes[at], x);
            if (x + advance > limit) return at;
            x += advance;
        }
        if (at == to) return at;
    }
}

std::int64_t TextLayout::X64Of(std::size_t position) const {
    return Extent(text_.LineStart(text_.LineOf(position)), position, 0);
}

std::size_t TextLayout::PositionAtX(std::size_t line, double x) const {
    const auto target = static_cast<std::int64_t>(std::floor(x * 64));
    const std::size_t end = text_.LineEnd(line);
    std::int64_t atX = 0;
    const std::size_t at = Skip(text_.LineStart(line), end, atX, target);
    if (at == end) return end;
    const std::int64_t advance = Advance(static_cast<unsigned char>(text_.At(at)), atX);
    return 2 * (target - atX) < advance ? at : at + 1;
}

// A glyph that reaches past its advance at the end of a line widens the line by as much.
std::uint32_t TextLayout::MeasureLine(std::size_t line) const {
    const std::size_t start = text_.LineStart(line);
    const std::size_t end = text_.LineEnd(line);
    std::int64_t x = Extent(start, end, 0);
    if (end > start) x += overhang_[static_cast<unsigned char>(text_.At(end - 1))];
    return static_cast<std::uint32_t>(std::min<std::int64_t>(x / 64, WidestLine));
}

void TextLayout::MeasureAllLines() {
    widths_.resize(text_.LineCount());
    widths_.shrink_to_fit();
    widest_ = 0;
    for (std::size_t line = 0; line < text_.LineCount(); ++line) {
        widths_[line] = MeasureLine(line);
        widest_ = std::max(widest_, widths_[line]);
    }
}

void TextLayout::Replaced(const LineText::Change& change) {
    const auto first = widths_.begin() + static_cast<std::ptrdiff_t>(change.first);
    const std::uint32_t removedWidest =
        *std::max_element(first, first + static_cast<std::ptrdiff_t>(change.removed));
    if (change.added > change.removed) {
        widths_.insert(first, change.added - change.removed, 0);
    } else {
        widths_.erase(first, first + static_cast<std::ptrdiff_t>(change.removed - change.added));
    }
    std::uint32_t addedWidest = 0;
    for (std::size_t line = change.first; line < change.first + change.added; ++line) {
        widths_[line] = MeasureLine(line);
        addedWidest = std::max(addedWidest, widths_[line]);
    }
    if (addedWidest >= widest_) {
        widest_ = addedWidest;
    } else if (removedWidest == widest_) {
        widest_ = *std::max_element(widths_.begin(), widths_.end());
    }
}
