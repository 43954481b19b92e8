/*
 * Compares blocks of 64 bytes with the wanted bytes and gathers the answers as bits. The build
 * fixes a plain loop, SSE2 or bytewise; on x86-64 with GCC or Clang an AVX2 loop is compiled as
 * well, and start-up picks between the two. MasksOfBlocks then calls through the chosen pointer.
 * The loops give equal masks, so the choice changes speed only.
 */
#include "rtl/ByteMasks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace {

#if defined(__SSE2__)
void sse2Masks(const char* bytes, std::size_t blocks, const MaskedByteSet& wanted,
               BlockByteMasks* out) {
    __m128i each[7];  // broadcast once: the masks written below might alias `wanted`
    for (std::size_t m = 0; m < 7; ++m) each[m] = _mm_set1_epi8(wanted[m]);
    for (std::size_t block = 0; block < blocks; ++block, bytes += 64) {
        BlockByteMasks& masks = out[block];
        // Cleared first because the results are ORed in, piece by piece.
        masks = {};
        for (int k = 0; k < 4; ++k) {
            // An unaligned load, so bytes may start at any address.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
            for (std::size_t m = 0; m < masks.size(); ++m) {
                const int bits = _mm_movemask_epi8(_mm_cmpeq_epi8(v, each[m]));
                // Each comparison yields 16 bits, moved to their place in the block: a match at
                // byte 5 of piece k = 2 sets bit 37.
                masks[m] |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(bits))
                            << (16 * k);
            }
        }
    }
}
#else
void portableMasks(const char* bytes, std::size_t blocks, const MaskedByteSet& wanted,
                   BlockByteMasks* out) {
    for (std::size_t block = 0; block < blocks; ++block, bytes += 64) {
        BlockByteMasks& masks = out[block];
        masks = {};
        for (int k = 0; k < 64; ++k) {
            // Widened before the shift, since k reaches 63 and an int would be too narrow.
            for (std::size_t m = 0; m < masks.size(); ++m)
                masks[m] |= static_cast<std::uint64_t>(bytes[k] == wanted[m]) << k;
        }
    }
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUILLMERE_AVX2_MASKS 1
// The attribute allows AVX2 instructions in this function alone, so it may run only after the
// processor check.
__attribute__((target("avx2"))) void avx2Masks(const char* bytes, std::size_t blocks,
                                               const MaskedByteSet& wanted, BlockByteMasks* out) {
    __m256i each[7];  // broadcast once: the masks written below might alias `wanted`
    for (std::size_t m = 0; m < 7; ++m) each[m] = _mm256_set1_epi8(wanted[m]);
    for (std::size_t block = 0; block < blocks; ++block, bytes += 64) {
        BlockByteMasks& masks = out[block];
        masks = {};
        for (int k = 0; k < 2; ++k) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * k));
            for (std::size_t m = 0; m < masks.size(); ++m) {
                const int bits = _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, each[m]));
                // A match at byte 31 makes bits negative; going through uint32_t keeps its sign
                // from filling the upper half of the mask.
                masks[m] |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(bits))
                            << (32 * k);
            }
        }
    }
}
#endif

using MaskFunction = void (*)(const char*, std::size_t, const MaskedByteSet&, BlockByteMasks*);

#if defined(__SSE2__)
constexpr MaskFunction PlainMasks = sse2Masks;
#else
constexpr MaskFunction PlainMasks = portableMasks;
#endif

MaskFunction bestMaskFunction() {
#if defined(QUILLMERE_AVX2_MASKS)
    __builtin_cpu_init();  // this may run before the constructors that would do it
    return __builtin_cpu_supports("avx2") ? avx2Masks : PlainMasks;
#else
    return PlainMasks;
#endif
}

const MaskFunction masksOfBlocks = bestMaskFunction();

}  // namespace

// Reads 64 * blocks bytes and overwrites as many entries of out as there are blocks; a shorter
// tail must be padded by the caller.
void MasksOfBlocks(const char* bytes, std::size_t blocks, const MaskedByteSet& wanted,
                   BlockByteMasks* out) {
    masksOfBlocks(bytes, blocks, wanted, out);
}
