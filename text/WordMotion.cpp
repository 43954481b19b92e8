#include "text/WordMotion.h"

std::size_t WordMotion::WordStart(std::size_t position) const {
    const std::size_t line = text_.LineOf(position);
    const std::size_t start = text_.LineStart(line);
    const std::size_t end = text_.LineEnd(line);
    if (position == end && position > start) --position;
    if (position == end) return position;
    const int kind = Kind(position);
    while (position > start && Kind(position - 1) == kind) --position;
    return position;
}

std::size_t WordMotion::WordEnd(std::size_t position) const {
    const std::size_t end = text_.LineEnd(text_.LineOf(position));
    if (position == end) return position;
    const int kind = Kind(position);
    while (position < end && Kind(position) == kind) ++position;
    return position;
}

std::size_t WordMotion::NextWord(std::size_t position) const {
    const std::size_t end = text_.LineEnd(text_.LineOf(position));
    if (position == end) return text_.Next(position);
    if (Kind(position) != Space) position = WordEnd(position);
    while (position < end && Kind(position) == Space) ++position;
    return position;
}

std::size_t WordMotion::PreviousWord(std::size_t position) const {
    const std::size_t start = text_.LineStart(text_.LineOf(position));
    if (position == start) return text_.Previous(position);
    while (position > start && Kind(position - 1) == Space) --position;
    if (position == start) return position;
    return WordStart(position - 1);
}
