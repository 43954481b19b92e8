// Where the content pane's characters go across a line. Every byte is one character with a
// fixed advance (Windows-1252 needs no shaping or kerning); a tab goes on to the next tab stop.
// Positions across are in 64ths of a pixel from the line's start: font advances are whole
// 64ths, so sums are exact. Keeps each line's width, for the sideways scroll range.
#pragma once

#include <QFont>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/LineText.h"
#include "text/WordMotion.h"

namespace Quillmere {

class TextLayout {
  public:
    explicit TextLayout(const LineText& text) : text_(text) {}

    // Takes the advances, the stand-ins and the word kinds of the 256 bytes from the font.
    void SetFont(const QFont& font);
    int LineHeight() const { return lineHeight_; }
    int Ascent() const { return ascent_; }
    // The character the byte shows as.
    char16_t Shown(unsigned char byte) const { return shown_[byte]; }
    const CharacterKinds& Kinds() const { return kind_; }

    // The advance of `byte` drawn at `x`.
    std::int64_t Advance(unsigned char byte, std::int64_t x) const {
        if (byte == '\t') return (x / tabStop_ + 1) * tabStop_ - x;
        return advance_[byte];
    }
    // Where bytes [from, to) of one line end when they start at `x`.
    std::int64_t Extent(std::size_t from, std::size_t to, std::int64_t x) const;
    // Walks from `from` (at `x`) over the bytes before `to` whose right edge is at most `limit`;
    // returns where it stopped, with `x` moved there.
    std::size_t Skip(std::size_t from, std::size_t to, std::int64_t& x, std::int64_t limit) const;
    // The same from the start of `line` to its end, setting `x`.
    std::size_t SkipInLine(std::size_t line, std::int64_t& x, std::int64_t limit) const;

    // The x of `position` within its line, in 64ths and in pixels.
    std::int64_t X64Of(std::size_t position) const;
    double XOf(std::size_t position) const { return static_cast<double>(X64Of(position)) / 64; }
    // The position in `line` nearest to `x` pixels.
    std::size_t PositionAtX(std::size_t line, double x) const;

    // Line widths in whole pixels (a part of a pixel left out, as text widgets count them),
    // capped so that scroll ranges stay ints.
    void MeasureAllLines();
    // The same a part at a time, from the first line on: StartMeasuring forgets the widths, and
    // each MeasureSome measures lines of about `bytes` bytes more; false once all are measured.
    // Widest is that of the lines measured so far, and of those an edit made.
    void StartMeasuring();
    bool MeasureSome(std::size_t bytes);
    // Widest counts `line` too, measuring it when it is not yet; true when Widest grew.
    bool Reach(std::size_t line);
    // After the text's Replace: the lines it replaced are measured again.
    void Replaced(const LineText::Change& change);
    std::uint32_t Widest() const { return widest_; }

  private:
    std::uint32_t Pixels(std::size_t line, std::int64_t x) const;
    // A position and its x, kept after a long walk along a line, so that the next walk in that
    // line starts there: typing at the end of a long line, or its caret blinking, measures
    // only what is new. An edit drops those after its start.
    struct Checkpoint {
        std::size_t position = static_cast<std::size_t>(-1);
        std::int64_t x = 0;
    };
    Checkpoint NearestBefore(std::size_t lineStart, std::size_t position) const;
    Checkpoint NearestLeftOf(std::size_t lineStart, std::size_t lineEnd, std::int64_t x) const;
    void Remember(Checkpoint checkpoint, std::size_t walked) const;
    void Forget(std::size_t after);
    void ForgetAll();

    const LineText& text_;
    mutable std::array<Checkpoint, 8> checkpoints_{};
    mutable std::size_t nextCheckpoint_ = 0;
    std::vector<std::uint32_t> widths_;  // of the lines measured, from the first on
    std::uint32_t widest_ = 0;

    std::array<std::int64_t, 256> advance_{};
    std::array<std::int64_t, 256> overhang_{};  // how far each glyph reaches past its advance
    std::array<char16_t, 256> shown_{};
    CharacterKinds kind_{};
    std::int64_t tabStop_ = 80 * 64;
    int lineHeight_ = 1;
    int ascent_ = 0;
};

}  // namespace Quillmere
