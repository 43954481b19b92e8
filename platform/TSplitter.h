// A bar between two controls that the user drags sideways: OnMoving gets the shift the mouse
// asks for, in pixels (right is positive), moves the controls beside the bar and returns the
// shift it made, by which the bar then moves too.
#pragma once

#include <functional>

#include "platform/TControl.h"

namespace Quillmere {

class TSplitter : public TControl {
  public:
    explicit TSplitter(TControl* parent);
    std::function<int(int wanted)> OnMoving;

  private:
    friend class SplitterBar;
    void Dragged(int wanted);
};

}  // namespace Quillmere
