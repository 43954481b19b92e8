/*
 * Checks each index, lets the model change the captions, and then tells the list box, which keeps
 * the selection, what moved or went; appended items shift no index, so the box is not told of
 * them.
 */
#include "platform/TListItems.h"

#include "platform/CaptionModel.h"
#include "platform/TListBox.h"
#include "rtl/Errors.h"

namespace Quillmere {

int TListItems::Count() const { return model_.rowCount(); }

void TListItems::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw ListIndexError(index);
}

const std::string& TListItems::Get(int index) const {
    CheckIndex(index);
    return model_.captions()[static_cast<std::size_t>(index)];
}

void TListItems::Add(const std::string& item) { AddMany({item}); }

void TListItems::AddMany(std::vector<std::string>&& items) { model_.append(std::move(items)); }

// Both are checked first, so a bad one throws before anything changes; `to` cannot be Count().
void TListItems::Move(int from, int to) {
    CheckIndex(from);
    CheckIndex(to);
    model_.move(from, to);
    box_.ItemMoved(from, to);
}

void TListItems::Delete(int index) {
    CheckIndex(index);
    model_.remove(index);
    box_.ItemDeleted(index);
}

void TListItems::Clear() {
    model_.clear();
    box_.ItemsCleared();
}

}  // namespace Quillmere
