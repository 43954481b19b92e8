// How a file name or path is shown to the user, on one line, the same in the window title, the
// message boxes and tngtool's messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Quillmere {

// The name as text to show, in UTF-8: valid UTF-8 is kept, while control characters (C0, DEL,
// C1), the line and paragraph separators, the controls that turn the text's direction (U+061C,
// U+200E, U+200F, U+202A-U+202E, U+2066-U+2069) and bytes that are not UTF-8 become C escapes
// (\n, \x1b, \xe9, byte by byte), and then a backslash becomes \\ so that the escapes read back
// to one name. A name that needs none stays exactly as it is.
std::string ShownName(std::string_view name);

// The same for program text (Windows-1252): a character the code page holds is its byte there,
// and one it lacks is escaped as its UTF-8 bytes, as bytes that are not UTF-8 are.
std::string ShownNameInCodePage(std::string_view name);

// The UTF-8 sequence `text` starts with: its length, 0 when it is not a valid one (overlong, a
// surrogate, past U+10FFFF, U+FFFE or U+FFFF, or cut short), and its character.
struct Utf8Character {
    std::size_t length;
    std::uint32_t character;
};
Utf8Character FirstUtf8Character(std::string_view text);

}  // namespace Quillmere
