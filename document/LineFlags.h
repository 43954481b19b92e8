// What a line holds of the bytes that matter to the line rules and the marker words: dropped lone
// CRs, NUL and the first letters of the marker words. Inline: some callers ask it of every line.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// Most lines hold none of these, so they need no further search.
enum LineFlag : unsigned { DroppedCr = 1, HasNul = 2, HasX = 4, HasN = 8 };

// Eight bytes at a time: a word holds byte c exactly when (word ^ c...c) has a zero byte.
constexpr std::uint64_t EveryByte(unsigned char byte) { return 0x0101010101010101ull * byte; }

constexpr bool holdsZeroByte(std::uint64_t word) {
    return ((word - EveryByte(0x01)) & ~word & EveryByte(0x80)) != 0;
}

inline std::uint64_t loadWord(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

inline unsigned wordFlags(std::uint64_t word) {
    return holdsZeroByte(word) * HasNul | holdsZeroByte(word ^ EveryByte('X')) * HasX |
           holdsZeroByte(word ^ EveryByte('N')) * HasN;
}

// HasNul, HasX and HasN of a text (a CR in it sets nothing).
inline unsigned LineFlags(std::string_view text) {
    if (text.size() < 8) {
        std::uint64_t word = EveryByte(' ');  // padding that is none of the bytes looked for
        for (std::size_t i = 0; i < text.size(); ++i)
            word = (word << 8) | static_cast<unsigned char>(text[i]);
        return wordFlags(word);
    }
    unsigned flags = 0;
    for (std::size_t i = 0; i + 8 <= text.size(); i += 8)
        flags |= wordFlags(loadWord(text.data() + i));
    // The last eight bytes, overlapping the words before: flags only add up.
    return flags | wordFlags(loadWord(text.data() + text.size() - 8));
}
