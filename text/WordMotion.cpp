#include "text/WordMotion.h"

#include <string_view>

namespace Quillmere {

bool IsWordSeparator(char32_t character) {
    static constexpr std::string_view separators = ".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";
    return character < 0x80 &&
           separators.find(static_cast<char>(character)) != std::string_view::npos;
}

std::size_t WordMotion::RunStart(std::size_t position, std::size_t start) const {
    const int kind = Kind(position - 1);
    while (position > start && Kind(position - 1) == kind) --position;
    return position;
}

std::size_t WordMotion::NextWord(std::size_t position) const {
    const std::size_t end = text_.LineEnd(text_.LineOf(position));
    if (position == end) return text_.Next(position);
    const int kind = Kind(position);
    if (kind != Space) {
        while (position < end && Kind(position) == kind) ++position;
    }
    while (position < end && Kind(position) == Space) ++position;
    return position;
}

std::size_t WordMotion::PreviousWord(std::size_t position) const {
    const std::size_t start = text_.LineStart(text_.LineOf(position));
    if (position == start) return text_.Previous(position);
    while (position > start && Kind(position - 1) == Space) --position;
    if (position == start) return position;
    return RunStart(position, start);
}

std::size_t WordMotion::StartOfWord(std::size_t position) const {
    const std::size_t line = text_.LineOf(position);
    const std::size_t start = text_.LineStart(line);
    const std::size_t end = text_.LineEnd(line);
    if (position == start || (position == end && Kind(position - 1) != Word)) return Nowhere;
    if (position < end) ++position;
    while (position > start && Kind(position - 1) == Space) --position;
    if (position == start) return position;
    return RunStart(position, start);
}

std::size_t WordMotion::EndOfWord(std::size_t position) const {
    const std::size_t end = text_.LineEnd(text_.LineOf(position));
    if (position >= end) return Nowhere;
    const int kind = Kind(position);
    if (kind == Space) return position;
    while (position < end && Kind(position) == kind) ++position;
    return position;
}

std::pair<std::size_t, std::size_t> WordMotion::WordAround(std::size_t position) const {
    std::size_t start = StartOfWord(position);
    if (start == Nowhere) start = position;
    const std::size_t end = EndOfWord(start);
    return {start, end == Nowhere ? start : end};
}

}  // namespace Quillmere
