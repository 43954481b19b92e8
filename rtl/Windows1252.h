// The Windows-1252 code page, the program's text: the characters of its bytes 0x80-0x9F (the rest
// stands for itself, as in Latin-1).
#pragma once

#include <array>
#include <cstdint>

namespace Quillmere {

// The five bytes the code page leaves undefined map to the C1 character of the same value, so
// that they too survive a round trip; Undefined1252 tells them.
inline constexpr std::array<char16_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline constexpr bool Undefined1252(unsigned char byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// The byte of a character in the code page; -1 when it has none.
inline int Windows1252ByteOf(std::uint32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<int>(character);
    for (std::size_t i = 0; i < Windows1252High.size(); ++i) {
        if (Windows1252High[i] == character) return static_cast<int>(0x80 + i);
    }
    return -1;
}

}  // namespace Quillmere
