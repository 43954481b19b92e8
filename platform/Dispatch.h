// The one point through which Qt runs the program's handlers.
#pragma once

#include <functional>

namespace Quillmere {

// Runs `handler`, letting no exception out: the silent abort ends it quietly, any other error
// is shown in the application's error box. Returns true when the handler ran to its end.
bool Dispatch(const std::function<void()>& handler) noexcept;

}  // namespace Quillmere
