#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Where seven chosen bytes stand in blocks of 64: bit k of mask m is set when byte k of the
// block is byte m of the set. One comparison per byte and wanted byte, 16 or (where the
// processor has AVX2) 32 bytes at a time; byte by byte where the compiler offers neither.
using MaskedByteSet = std::array<char, 7>;
using BlockByteMasks = std::array<std::uint64_t, 7>;

void MasksOfBlocks(const char* bytes, std::size_t blocks, const MaskedByteSet& wanted,
                   BlockByteMasks* out);
