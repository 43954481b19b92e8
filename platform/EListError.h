// Reading or selecting a list item at an index outside the list.
#pragma once

#include <stdexcept>

class EListError : public std::out_of_range {
  public:
    // "Indice de liste hors limites (<index>)"
    explicit EListError(int index);
    int index() const { return index_; }

  private:
    int index_;
};
