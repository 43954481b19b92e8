// What the content pane colours in a line of a thing file, so that a block's shape shows: the
// NewThing line, the Start...; and End...; group lines (EndThing; among them), the marker lines
// holding XXX, and within the other lines the field name, numbers and quoted strings. Only a
// view: it reads one line's bytes and changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Quillmere {

enum class TextKind : std::uint8_t {
    Plain,
    ThingLine,
    GroupLine,
    MarkerLine,
    FieldName,
    Number,
    String,
};
inline constexpr std::size_t TextKindCount = 7;

// Bytes of the line up to `end` (from the previous span's end) are of kind `kind`.
struct ColourSpan {
    std::size_t end;
    TextKind kind;
    bool operator==(const ColourSpan&) const = default;
};

// A line longer than this is data rather than a line of thing syntax, and stays plain: the
// view then does no work that grows with the line.
inline constexpr std::size_t LongestColouredLine = 4096;

// Replaces `spans` with the kinds of `line` (its text without the line break), in order, the
// last span ending at line.size(); neighbouring spans differ in kind. An empty line gives none.
void ColourThingLine(std::string_view line, std::vector<ColourSpan>& spans);

}  // namespace Quillmere
