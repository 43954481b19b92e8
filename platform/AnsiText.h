// Text crosses into Qt as QString and back to the program as Windows-1252 bytes, losslessly.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace Quillmere {

// Every byte 0x01-0xFF becomes one character; NUL shows as U+2400 (a visible stand-in).
QString AnsiToQString(std::string_view bytes);
// The reverse of AnsiToQString; a character the code page cannot hold becomes '?'.
std::string QStringToAnsi(const QString& text);

// The content pane's form: CR LF is a line break, a lone CR or LF shows as U+240D or U+240A.
QString AnsiToPaneText(std::string_view bytes);
// The reverse of AnsiToPaneText, from a document's raw text: paragraph separators, line
// separators and '\n' become CR LF.
std::string PaneTextToAnsi(const QString& text);
// A file name as the file system spells it (UTF-8 on Linux), as shown to the user: ShownName,
// so that it reads as in tngtool's messages and stays on one line.
QString FileNameShown(const std::string& fileSystemName);
// The same in program text: ShownNameInCodePage.
std::string FileNameToAnsi(const std::string& fileSystemName);

}  // namespace Quillmere
