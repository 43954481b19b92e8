// Which of the bytes that matter to the line rules a line holds: CR, NUL and the first letters
// of the marker words. Inline: the reader asks it of every line.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// One pass over a line tells which of the rarer bytes it holds, so most lines need no further
// search. Eight bytes at a time: a word holds byte c exactly when (word ^ c...c) has a zero byte.
enum ByteFlag : unsigned { HasCr = 1, HasNul = 2, HasX = 4, HasN = 8 };

constexpr std::uint64_t EveryByte(unsigned char byte) { return 0x0101010101010101ull * byte; }

constexpr bool holdsZeroByte(std::uint64_t word) {
    return ((word - EveryByte(0x01)) & ~word & EveryByte(0x80)) != 0;
}

inline unsigned wordFlags(std::uint64_t word) {
    return holdsZeroByte(word ^ EveryByte('\r')) * HasCr | holdsZeroByte(word) * HasNul |
           holdsZeroByte(word ^ EveryByte('X')) * HasX |
           holdsZeroByte(word ^ EveryByte('N')) * HasN;
}

inline std::uint64_t loadWord(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

// Long lines are looked at in runs of a fixed length, which the compiler turns into vector
// instructions; the words above suit the short lines most files are made of.
constexpr std::size_t Run = 32;
constexpr std::size_t LongLine = 256;

inline unsigned runFlags(const unsigned char* bytes, std::size_t size) {
    unsigned char cr = 0, nul = 0, x = 0, n = 0;
    for (std::size_t i = 0; i + Run <= size; i += Run) {
        for (std::size_t k = 0; k < Run; ++k) {
            unsigned char byte = bytes[i + k];
            cr |= byte == '\r';
            nul |= byte == 0;
            x |= byte == 'X';
            n |= byte == 'N';
        }
    }
    return (cr != 0) * HasCr | (nul != 0) * HasNul | (x != 0) * HasX | (n != 0) * HasN;
}

inline unsigned LineFlags(std::string_view text) {
    if (text.size() < 8) {
        std::uint64_t word = EveryByte(' ');  // padding that is none of the bytes looked for
        for (std::size_t i = 0; i < text.size(); ++i)
            word = (word << 8) | static_cast<unsigned char>(text[i]);
        return wordFlags(word);
    }
    unsigned flags = 0;
    std::size_t i = 0;
    if (text.size() >= LongLine) {
        flags = runFlags(reinterpret_cast<const unsigned char*>(text.data()), text.size());
        i = text.size() / Run * Run;
    }
    for (; i + 8 <= text.size(); i += 8) flags |= wordFlags(loadWord(text.data() + i));
    // The last eight bytes, overlapping the words before: flags only add up.
    return flags | wordFlags(loadWord(text.data() + text.size() - 8));
}
