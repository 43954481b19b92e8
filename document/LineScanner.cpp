#include "document/LineScanner.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char EndOfData = '\x1A';
constexpr std::size_t Block = 64;
// Buffers that grew beyond this give their memory back.
constexpr std::size_t ScratchKeepLimit = 1 << 20;

}  // namespace

// Lines are found from the LF bits of a block and their flags from its other bits, so a line
// costs a few bit operations, whatever its bytes.
#if defined(__SSE2__)
LineScanner::BlockMasks LineScanner::blockMasks(const char* bytes) {
    std::uint64_t lf = 0, cr = 0, nul = 0, x = 0, n = 0;
    auto bits = [](__m128i v, char c, int shift) {
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(mask)) << shift;
    };
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
        lf |= bits(v, '\n', 16 * k);
        cr |= bits(v, '\r', 16 * k);
        nul |= bits(v, '\0', 16 * k);
        x |= bits(v, 'X', 16 * k);
        n |= bits(v, 'N', 16 * k);
    }
    return {lf, cr & ~(lf >> 1), nul, x, n};
}
#else
LineScanner::BlockMasks LineScanner::blockMasks(const char* bytes) {
    std::uint64_t lf = 0, cr = 0, nul = 0, x = 0, n = 0;
    for (int k = 0; k < 64; ++k) {
        const char c = bytes[k];
        lf |= static_cast<std::uint64_t>(c == '\n') << k;
        cr |= static_cast<std::uint64_t>(c == '\r') << k;
        nul |= static_cast<std::uint64_t>(c == '\0') << k;
        x |= static_cast<std::uint64_t>(c == 'X') << k;
        n |= static_cast<std::uint64_t>(c == 'N') << k;
    }
    return {lf, cr & ~(lf >> 1), nul, x, n};
}
#endif

unsigned LineScanner::flagsOf(const BlockMasks& masks, std::uint64_t range) {
    return ((masks.loneCr & range) != 0) * DroppedCr | ((masks.nul & range) != 0) * HasNul |
           ((masks.x & range) != 0) * HasX | ((masks.n & range) != 0) * HasN;
}

namespace {

void releaseIfLarge(std::string& buffer) {
    buffer.clear();
    if (buffer.capacity() > ScratchKeepLimit) std::string().swap(buffer);
}

}  // namespace

// Eight bytes at a time: words without a CR are copied whole and words of CRs alone skipped, so
// no input makes it slow.
void AppendWithoutCr(std::string& out, std::string_view bytes) {
    // A long line grows fourfold: fewer copies of it, and fewer fresh pages touched.
    if (out.size() + bytes.size() > out.capacity() && out.capacity() >= ScratchKeepLimit)
        out.reserve(std::max(out.capacity() * 4, out.size() + bytes.size()));
    if (bytes.empty()) return;
    if (std::memchr(bytes.data(), '\r', bytes.size()) == nullptr) {
        out.append(bytes);
        return;
    }
    std::size_t used = out.size();
    out.resize(used + bytes.size());
    char* to = out.data() + used;
    const char* from = bytes.data();
    std::size_t i = 0;
    auto copyBytes = [&](std::size_t end) {
        for (; i < end; ++i) {
            *to = from[i];
            to += from[i] != '\r';
        }
    };
    while (i + 8 <= bytes.size()) {
        std::uint64_t word = loadWord(from + i);
        if (word == EveryByte('\r')) {
            i += 8;
        } else if (!holdsZeroByte(word ^ EveryByte('\r'))) {
            std::memcpy(to, from + i, 8);
            to += 8;
            i += 8;
        } else {
            copyBytes(i + 8);
        }
    }
    copyBytes(bytes.size());
    out.resize(static_cast<std::size_t>(to - out.data()));
}

void LineScanner::begin(std::string_view bytes) {
    if (ended_) {
        bytesAfterEnd_ = bytesAfterEnd_ || !bytes.empty();
        bytes = {};
    }
    piece_ = bytes;
    position_ = 0;
    pieceStarted_ = false;
    pieceDone_ = false;
    blockLoaded_ = false;
    lineFlags_ = 0;
}

// Takes the block at `offset`; a short last block is padded with blanks. Its LFs before the
// current line's start are used up.
void LineScanner::loadBlock(std::size_t offset) {
    block_ = offset;
    if (offset + Block <= piece_.size()) {
        masks_ = blockMasks(piece_.data() + offset);
    } else {
        char padded[Block];
        std::fill(std::begin(padded), std::end(padded), ' ');
        std::copy(piece_.begin() + static_cast<std::ptrdiff_t>(offset), piece_.end(), padded);
        masks_ = blockMasks(padded);
    }
    // A CR in the block's last byte is lone unless the next block opens with LF.
    if (offset + Block < piece_.size() && piece_[offset + Block] == '\n')
        masks_.loneCr &= ~(std::uint64_t{1} << 63);
    remaining_ = masks_.lf & (~std::uint64_t{0} << (position_ > offset ? position_ - offset : 0));
}

std::size_t LineScanner::next() {
    count_ = 0;
    if (bufferInBatch_) {
        bufferInBatch_ = false;
        if (!pendingOpen_) releaseIfLarge(pending_);
        releaseIfLarge(withoutCr_);
    }
    if (!pieceStarted_) {
        pieceStarted_ = true;
        if (pendingOpen_) {
            continuePending();
            return count_;
        }
    }
    if (ended_ || pieceDone_) return 0;
    if (!blockLoaded_) {
        blockLoaded_ = true;
        loadBlock(position_ / Block * Block);
    }
    const std::size_t size = piece_.size();
    while (count_ < BatchSize) {
        const std::size_t skip = position_ > block_ ? position_ - block_ : 0;
        if (remaining_ == 0) {
            // The line at position_ goes on past this block.
            if (skip < Block) lineFlags_ |= flagsOf(masks_, ~std::uint64_t{0} << skip);
            if (block_ + Block >= size) {
                if (position_ < size) appendPending(piece_.substr(position_), false);
                pieceDone_ = true;
                return count_;
            }
            loadBlock(block_ + Block);
            continue;
        }
        const auto bit = static_cast<unsigned>(std::countr_zero(remaining_));
        remaining_ &= remaining_ - 1;
        const unsigned flags = lineFlags_ | flagsOf(masks_, (~std::uint64_t{0} << skip) &
                                                                ((std::uint64_t{1} << bit) - 1));
        lineFlags_ = 0;
        const std::size_t start = position_;
        position_ = block_ + bit + 1;
        if (!completeLine(start, block_ + bit, flags)) break;
    }
    return count_;
}

// The first LF of the piece completes the pending line.
void LineScanner::continuePending() {
    const void* lf = piece_.empty() ? nullptr : std::memchr(piece_.data(), '\n', piece_.size());
    if (lf == nullptr) {
        appendPending(piece_, false);
        pieceDone_ = true;
        return;
    }
    const auto length = static_cast<std::size_t>(static_cast<const char*>(lf) - piece_.data());
    appendPending(piece_.substr(0, length), true);
    position_ = length + 1;
    if (ended_) return;
    pendingOpen_ = false;
    ++number_;
    const unsigned flags = (pendingDropped_ ? unsigned{DroppedCr} : 0u) | LineFlags(pending_);
    batch_[count_++] = ScannedLine{number_, pending_, flags, &pending_};
    bufferInBatch_ = true;
}

// `raw` holds no LF. The pending line keeps no CR, so a long line is never looked at again.
void LineScanner::appendPending(std::string_view raw, bool cutByLf) {
    if (raw.empty()) return;
    if (!pendingOpen_) {
        pendingOpen_ = true;
        pendingDropped_ = pendingEndsCr_ = false;
        pending_.clear();
    }
    if (pendingEndsCr_ || std::memchr(raw.data(), '\r', raw.size() - 1) != nullptr)
        pendingDropped_ = true;
    pendingEndsCr_ = raw.back() == '\r';
    const bool wasEmpty = pending_.empty();
    AppendWithoutCr(pending_, raw);
    if (wasEmpty && !pending_.empty() && pending_.front() == EndOfData) {
        ended_ = true;
        ++number_;
        bytesAfterEnd_ = cutByLf || raw.find_first_not_of('\r') + 1 < raw.size();
    }
}

// The line of the piece from `start` up to its LF at `end`.
bool LineScanner::completeLine(std::size_t start, std::size_t end, unsigned flags) {
    std::string_view text = piece_.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if ((flags & DroppedCr) == 0) return deliver(text, flags, nullptr);
    withoutCr_.clear();
    AppendWithoutCr(withoutCr_, text);
    return deliver(withoutCr_, flags, &withoutCr_);
}

// Adds a line of the piece to the batch; false when the batch must end here.
bool LineScanner::deliver(std::string_view text, unsigned flags, std::string* buffer) {
    ++number_;
    if (!text.empty() && text.front() == EndOfData) {
        ended_ = true;
        bytesAfterEnd_ = true;  // its LF at least
        return false;
    }
    batch_[count_++] = ScannedLine{number_, text, flags, buffer};
    bufferInBatch_ = buffer != nullptr;
    return buffer == nullptr;
}

// A CR that is the data's last byte is taken for the line break it was meant to begin.
bool LineScanner::finishLine() {
    if (ended_ || !pendingOpen_) return false;
    pendingOpen_ = false;
    ++number_;
    const unsigned flags = (pendingDropped_ ? unsigned{DroppedCr} : 0u) | LineFlags(pending_);
    batch_[0] = ScannedLine{number_, pending_, flags, &pending_};
    return true;
}
