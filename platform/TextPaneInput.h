// Shared by the pieces of the content pane's control.
#pragma once

#include <QString>
#include <string>

namespace Quillmere {

// Typed, pasted and dropped text as bytes: every kind of line break becomes CR LF, and what the
// code page cannot hold becomes '?'.
std::string EnteredBytes(QString text);

}  // namespace Quillmere
