// Showing a file's Windows-1252 bytes on a UTF-8 terminal or in an XML document.
#pragma once

#include <string>
#include <string_view>

#include "rtl/ShownName.h"  // names in messages

namespace Quillmere {

// UTF-8 for Windows-1252 bytes. Control bytes, which a terminal would act on and XML cannot
// hold, become their visible stand-ins (NUL shows as U+2400 "␀"); the five bytes the code page
// leaves undefined become U+FFFD.
std::string DisplayText(std::string_view windows1252);
// The same, appended to `out`.
void AppendDisplayText(std::string& out, std::string_view windows1252);

// A command-line argument or file name: kept when it is valid UTF-8 (control characters shown by
// their stand-ins), else read as Windows-1252.
std::string DisplayArgument(std::string_view text);

// `text` (UTF-8) with & < > " escaped for XML character data and attribute values.
std::string XmlEscaped(std::string_view text);

}  // namespace Quillmere
