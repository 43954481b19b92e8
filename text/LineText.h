// A text of Windows-1252 bytes, edited in place, split into lines at each CR LF. A lone CR or LF
// is a character of its line. A position is a byte offset; none falls between the CR and the LF
// of a line break, which counts as one character.
//
// An edit costs what it touches, not the size of the text. The bytes are kept around a gap
// where the last edit was, so that typing there moves no other byte; and the line starts after
// an edit are not moved at once: one pending shift covers every start after the edited lines,
// and is paid line by line only as later edits move away from there.
//
// The line index is made only when asked for (IndexLines, or Reset): a text that is only kept,
// searched and written costs its bytes and little else. Line queries need the index.
//
// Two LineTexts can be one text (ShareWith): the document holds an entry's text, and the pane
// that shows it edits the same bytes, never a copy. Copying a LineText copies the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmere {

class LineText {
  public:
    // An empty text of one line, its index made.
    LineText();
    // The bytes, without a line index.
    LineText(const char* bytes) : LineText(std::string_view(bytes)) {}
    LineText(const std::string& bytes) : LineText(std::string_view(bytes)) {}
    explicit LineText(std::string_view bytes);
    LineText(const LineText& other);
    LineText& operator=(const LineText& other);
    // A text moved from may only be given a new value or destroyed.
    LineText(LineText&&) noexcept = default;
    LineText& operator=(LineText&&) noexcept = default;
    ~LineText() = default;

    // The bytes are replaced, the line index made.
    void Reset(std::string_view bytes);
    std::size_t Size() const { return data_->allocated - data_->gapLength; }
    char At(std::size_t position) const {
        const Data& data = *data_;
        return data.bytes[position < data.gapStart ? position : position + data.gapLength];
    }
    // Bytes [from, to) in at most two pieces, the second empty unless the gap falls between.
    struct Pieces {
        std::string_view first;
        std::string_view second;
    };
    Pieces Range(std::size_t from, std::size_t to) const;
    std::string Copy(std::size_t from, std::size_t to) const;
    bool Equals(std::string_view bytes) const;
    // All the bytes in one piece. Closes the gap, which costs a pass over the bytes after it;
    // the view holds until the next edit.
    std::string_view Bytes() const;
    // Moves the gap to `position`, so that the next edit there moves no byte; costs the bytes
    // in between.
    void PrepareEditAt(std::size_t position);

    // This text becomes `other`'s: from now on both name the same bytes, and an edit through
    // either is an edit of both. The bytes live as long as one of them does.
    void ShareWith(LineText& other) { data_ = other.data_; }
    bool SharesWith(const LineText& other) const { return data_ == other.data_; }

    // A number for the text as it is now, which changes with every edit that changes a byte:
    // equal numbers mean the same text, unchanged since the number was taken. No two texts
    // are given the same number.
    std::uint64_t Revision() const;

    // At the end, the line index left as it is (none is expected): how a reader builds a text.
    void Append(std::string_view bytes);
    // Empties the text; keeps its room when it is no larger than `keep` bytes.
    void Clear(std::size_t keep = 0);
    // Bytes held, the gap's included.
    std::size_t Room() const { return data_->allocated; }

    // The line index: made at a cost of one pass over the bytes, dropped to free its memory.
    void IndexLines();
    void DropLineIndex() { data_->lines.reset(); }
    bool HasLineIndex() const { return data_->lines != nullptr; }

    std::size_t LineCount() const { return data_->lines->starts.size(); }
    std::size_t LineStart(std::size_t line) const {
        const Lines& lines = *data_->lines;
        return line > lines.stepLine ? lines.starts[line] + lines.step : lines.starts[line];
    }
    // Where the line's text ends, before its line break.
    std::size_t LineEnd(std::size_t line) const {
        return line + 1 < LineCount() ? LineStart(line + 1) - 2 : Size();
    }
    std::size_t LineOf(std::size_t position) const;
    // Positions counted in characters, a line break being one.
    std::size_t CharacterOf(std::size_t position) const { return position - LineOf(position); }
    std::size_t PositionOfCharacter(std::size_t character) const;

    // The position one character on or back; a line break is one character.
    std::size_t Next(std::size_t position) const;
    std::size_t Previous(std::size_t position) const;
    // A position inside a line break moves to after it.
    std::size_t Valid(std::size_t position) const;

    // What an edit changed: bytes [from, from + removedBytes) gave way to addedBytes bytes, and
    // `removed` old lines from `first` on to `added` new ones (no lines without the index).
    struct Change {
        std::size_t first = 0;
        std::size_t removed = 0;
        std::size_t added = 0;
        std::size_t from = 0;
        std::size_t removedBytes = 0;
        std::size_t addedBytes = 0;
    };
    // Replaces bytes [from, to) with `bytes`. The cost follows the bytes and lines it touches
    // and how far it is from the last edit. Bytes replaced by the same bytes leave the revision.
    Change Replace(std::size_t from, std::size_t to, std::string_view bytes);

  private:
    // The first byte of each line; those after line stepLine are short by step.
    struct Lines {
        std::vector<std::size_t> starts;
        std::size_t stepLine = 0;
        std::size_t step = 0;  // added modulo 2^64, so a shift back is a large number
    };
    // The bytes, with the gap [gapStart, gapStart + gapLength) among them, in a block of the C
    // heap, so that a large text grows without being copied.
    struct Data {
        Data() = default;
        Data(const Data&) = delete;
        Data& operator=(const Data&) = delete;
        ~Data();
        char* bytes = nullptr;
        std::size_t allocated = 0;
        std::size_t gapStart = 0;
        std::size_t gapLength = 0;
        std::uint64_t revision = 0;  // 0: none given since the last change
        std::unique_ptr<Lines> lines;
    };

    void Assign(std::string_view bytes);
    void MoveGap(std::size_t position) const;
    // Makes the gap at least `length` long; `grow`: with room to spare for later edits.
    void WidenGap(std::size_t length, bool grow = true);
    // Moves the pending shift so that it applies to the lines after `line`.
    void StepTo(std::size_t line);
    // Appends the start of every line that begins in (after, upTo].
    void FindStarts(std::size_t after, std::size_t upTo, std::vector<std::size_t>& found) const;
    void Changed() { data_->revision = 0; }

    std::shared_ptr<Data> data_;
};

bool operator==(const LineText& text, std::string_view bytes);
inline bool operator==(const LineText& text, const std::string& bytes) {
    return text == std::string_view(bytes);
}
inline bool operator==(const LineText& text, const char* bytes) {
    return text == std::string_view(bytes);
}
bool operator==(const LineText& a, const LineText& b);
// The bytes as they are.
std::ostream& operator<<(std::ostream& out, const LineText& text);

}  // namespace Quillmere
