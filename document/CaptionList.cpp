#include "document/CaptionList.h"

#include <algorithm>
#include <iterator>

#include "document/Unit3.h"
#include "rtl/Errors.h"

namespace Quillmere {

std::string EntryCaption(std::string_view markerLine) {
    std::string_view head = textBeforeNul(markerLine);
    if (EntryOpenedBy(head, true, false) == EntryKind::Section) return SectionCaption(head);
    return ThingCaption(markerLine);
}

std::string SectionCaption(std::string_view head) {
    switch (SectionKindOf(head)) {
        case SectionKind::Start:
            return std::string(SectionStartWord);
        case SectionKind::End:
            return std::string(SectionEndWord);
        case SectionKind::Other:
            break;
    }
    return std::string(SectionWord);
}

std::string ThingCaption(std::string&& line) {
    std::size_t semicolon = line.find(';');
    if (semicolon != std::string::npos) line.erase(semicolon, 1);
    return std::move(line);
}

std::string ThingCaption(std::string_view line) {
    std::size_t semicolon = line.find(';');
    if (semicolon == std::string_view::npos) return std::string(line);
    // A ';' was found, so the size is at least 1 and the reserve cannot wrap; "A;B;" becomes
    // "AB;".
    std::string caption;
    caption.reserve(line.size() - 1);  // built in place: erasing would move a long line's tail
    caption.append(line.substr(0, semicolon)).append(line.substr(semicolon + 1));
    return caption;
}

void CaptionList::appendMany(std::vector<std::string>&& captions) {
    for (const std::string& caption : captions) append(caption);
    captions.clear();
}

int VectorCaptionList::count() const { return static_cast<int>(items_.size()); }

void VectorCaptionList::checkIndex(int index) const {
    if (index < 0 || index >= count()) throw ListIndexError(index);
}

std::string VectorCaptionList::get(int index) const {
    checkIndex(index);
    return items_[static_cast<std::size_t>(index)];
}

void VectorCaptionList::append(const std::string& caption) { items_.push_back(caption); }

void VectorCaptionList::appendMany(std::vector<std::string>&& captions) {
    if (items_.empty()) {
        items_ = std::move(captions);
    } else {
        items_.insert(items_.end(), std::make_move_iterator(captions.begin()),
                      std::make_move_iterator(captions.end()));
    }
    captions.clear();
}

void VectorCaptionList::move(int from, int to) {
    checkIndex(from);
    checkIndex(to);
    std::string caption = std::move(items_[static_cast<std::size_t>(from)]);
    items_.erase(items_.begin() + from);
    // `to` counts positions after the erase: with A B C D, move(0, 2) leaves B C D and then gives
    // B C A D.
    items_.insert(items_.begin() + to, std::move(caption));
}

void VectorCaptionList::remove(int index) {
    checkIndex(index);
    items_.erase(items_.begin() + index);
}

void VectorCaptionList::clear() { items_.clear(); }

}  // namespace Quillmere
