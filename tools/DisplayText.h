// Showing a file's Windows-1252 bytes on a UTF-8 terminal or in an XML document.
#pragma once

#include <string>
#include <string_view>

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

// A file or section name as a message shows it, on one line: valid UTF-8 is kept, while control
// characters (C0, DEL, C1), the line and paragraph separators and bytes that are not UTF-8
// become C escapes (\n, \x1b, \xe9, byte by byte), and then a backslash becomes \\ so that
// the escapes read back to one name. A name that needs none stays exactly as it is.
std::string ShownName(std::string_view name);

// `text` (UTF-8) with & < > " escaped for XML character data and attribute values.
std::string XmlEscaped(std::string_view text);

}  // namespace Quillmere
