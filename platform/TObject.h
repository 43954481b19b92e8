// The root of the platform's classes, and the plain event every control reports.
#pragma once

#include <functional>

namespace Quillmere {

class TObject {
  public:
    virtual ~TObject() = default;
};

// An event handler: it is told which object sent the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;

}  // namespace Quillmere
