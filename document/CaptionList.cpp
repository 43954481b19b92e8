#include "document/CaptionList.h"

#include <iterator>

#include "rtl/Errors.h"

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
    items_.insert(items_.begin() + to, std::move(caption));
}

void VectorCaptionList::remove(int index) {
    checkIndex(index);
    items_.erase(items_.begin() + index);
}

void VectorCaptionList::clear() { items_.clear(); }
