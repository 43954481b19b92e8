// The silent abort: unwinds the running handler to the message loop and shows nothing.
#pragma once

#include <exception>

namespace Quillmere {

class EAbort : public std::exception {
  public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void Abort() { throw EAbort(); }

}  // namespace Quillmere
