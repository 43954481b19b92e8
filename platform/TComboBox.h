// A drop-down list the user picks a row from; no typing. Optionally kept sorted.
#pragma once

#include <QComboBox>
#include <string>

#include "platform/TControl.h"

namespace Quillmere {

class TComboBox : public TControl {
  public:
    explicit TComboBox(TControl* parent);

    void SetSorted(bool sorted) { sorted_ = sorted; }
    int Count() const;
    // Throws ListIndexError when `index` names no row.
    std::string Get(int index) const;
    // Adds a row at the end, or at its place in alphabetical order (case aside) when sorted.
    void Add(const std::string& item);
    void Clear();
    // -1 when no row is selected.
    int ItemIndex() const;
    // Throws ListIndexError when `index` is neither -1 nor a row.
    void SetItemIndex(int index);
    std::string Text() const;

    QComboBox* Box() const { return box_; }

  private:
    QComboBox* box_;
    bool sorted_ = false;
};

}  // namespace Quillmere
