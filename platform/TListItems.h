// The captions of a list box: a plain list of strings that the program changes.
#pragma once

#include <string>
#include <vector>

namespace Quillmere {

class CaptionModel;
class TListBox;

class TListItems {
  public:
    int Count() const;
    // Throws ListIndexError when `index` names no item.
    const std::string& Get(int index) const;
    void Add(const std::string& item);
    // Appends many items at once; the view updates once.
    void AddMany(std::vector<std::string>&& items);
    void Move(int from, int to);
    void Delete(int index);
    void Clear();

  private:
    friend class TListBox;
    TListItems(TListBox& box, CaptionModel& model) : box_(box), model_(model) {}
    void CheckIndex(int index) const;

    TListBox& box_;
    CaptionModel& model_;
};

}  // namespace Quillmere
