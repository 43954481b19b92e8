// The document's caption list over the items of a list box.
#pragma once

#include <utility>

#include "document/Unit3.h"
#include "platform/TListItems.h"

namespace Quillmere {

// Keeps no captions of its own: each call goes straight to the items, so the document and the list
// box cannot differ.
class ListBoxCaptions : public CaptionList {
  public:
    explicit ListBoxCaptions(TListItems& items) : items_(items) {}

    int count() const override { return items_.Count(); }
    std::string get(int index) const override { return items_.Get(index); }
    void append(const std::string& caption) override { items_.Add(caption); }
    // The vector is handed on as an rvalue; callers should treat it as given up.
    void appendMany(std::vector<std::string>&& captions) override {
        items_.AddMany(std::move(captions));
    }
    void move(int from, int to) override { items_.Move(from, to); }
    void remove(int index) override { items_.Delete(index); }
    void clear() override { items_.Clear(); }

  private:
    // Only a reference, so the items must outlive this object.
    TListItems& items_;
};

}  // namespace Quillmere
