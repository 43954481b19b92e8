#include "document/LineScanner.h"

#include <algorithm>
#include <array>
#include <bit>

#include "rtl/ByteMasks.h"

namespace Quillmere {

namespace {

// Eight bytes at a time: a word holds byte c exactly when (word ^ c...c) has a zero byte.
constexpr std::uint64_t EveryByte(unsigned char byte) { return 0x0101010101010101ull * byte; }

constexpr bool holdsZeroByte(std::uint64_t word) {
    return ((word - EveryByte(0x01)) & ~word & EveryByte(0x80)) != 0;
}

std::uint64_t loadWord(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

// The number of bits set, without relying on a popcount instruction.
unsigned bitCount(std::uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555ull;
    bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<unsigned>((bits * 0x0101010101010101ull) >> 56);
}

constexpr char EndOfData = '\x1A';
constexpr std::size_t Block = 64;
// Buffers that grew beyond this give their memory back.
constexpr std::size_t ScratchKeepLimit = 1 << 20;

}  // namespace

// Lines are found from the LF bits of a block and their flags from its other bits, so a line
// costs a few bit operations, whatever its bytes.
namespace {

using Masks = BlockByteMasks;
constexpr MaskedByteSet MaskedBytes = {'\n', '\r', '\0', 'X', 'N', 'e', EndOfData};

void masksOfBlocks(const char* bytes, std::size_t blocks, Masks* out) {
    MasksOfBlocks(bytes, blocks, MaskedBytes, out);
}

}  // namespace

// The masks of the blocks from `offset` on, as many as fit ahead_; a short last block is
// padded with blanks. A block's last byte pairs with the next block's first: a CR is lone
// unless an LF follows, an 'X' or 'N' may begin a pair. (A line that reaches the piece's end is
// read again as the pending line.)
void LineScanner::maskAhead(std::size_t offset) {
    std::array<Masks, AheadBlocks> raw;
    std::size_t blocks = std::min(AheadBlocks, (piece_.size() - offset) / Block);
    if (blocks > 0) {
        masksOfBlocks(piece_.data() + offset, blocks, raw.data());
    } else {
        char padded[Block];
        std::fill(std::begin(padded), std::end(padded), ' ');
        std::copy(piece_.begin() + static_cast<std::ptrdiff_t>(offset), piece_.end(), padded);
        masksOfBlocks(padded, 1, raw.data());
        blocks = 1;
    }
    constexpr std::uint64_t Last = std::uint64_t{1} << 63;
    for (std::size_t i = 0; i < blocks; ++i) {
        const auto [lf, cr, nul, x, n, e, sub] = raw[i];
        BlockMasks& masks = ahead_[i];
        masks = {lf, cr, cr & ~(lf >> 1), nul, x & (x >> 1), n & (e >> 1), sub};
        const std::size_t nextByte = offset + (i + 1) * Block;
        if (nextByte < piece_.size()) {
            const char next = piece_[nextByte];
            masks.loneCr &= next == '\n' ? ~Last : ~std::uint64_t{0};
            masks.xx |= (next == 'X' && (x & Last)) ? Last : 0;
            masks.ne |= (next == 'e' && (n & Last)) ? Last : 0;
        }
    }
    aheadOffset_ = offset;
    aheadBlocks_ = blocks;
}

unsigned LineScanner::flagsOf(const BlockMasks& masks, std::uint64_t range) {
    return ((masks.loneCr & range) != 0) * DroppedCr | ((masks.nul & range) != 0) * HasNul |
           ((masks.xx & range) != 0) * HasXX | ((masks.ne & range) != 0) * HasNe;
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
    aheadBlocks_ = 0;
    lineFlags_ = 0;
}

// Takes the block at `offset`; a short last block is padded with blanks. Its LFs before the
// current line's start are used up.
void LineScanner::loadBlock(std::size_t offset) {
    block_ = offset;
    if (offset < aheadOffset_ || offset >= aheadOffset_ + aheadBlocks_ * Block) maskAhead(offset);
    masks_ = ahead_[(offset - aheadOffset_) / Block];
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
    while (count_ + 3 <= BatchSize) {  // room for a stretch, a line and the stretch after it
        const std::size_t skip = position_ > block_ ? position_ - block_ : 0;
        if (remaining_ == 0) {
            // The line at position_ goes on past this block.
            if (skip < Block) lineFlags_ |= flagsOf(masks_, ~std::uint64_t{0} << skip);
            do {
                if (block_ + Block >= size) {
                    flushStretch();
                    if (position_ < size) appendPending(piece_.substr(position_), false);
                    pieceDone_ = true;
                    return count_;
                }
                loadBlock(block_ + Block);
            } while (joinPlainLines_ && lineFlags_ == 0 && joinPlainBlock());
            continue;
        }
        const auto bit = static_cast<unsigned>(std::countr_zero(remaining_));
        remaining_ &= remaining_ - 1;
        const unsigned flags = lineFlags_ | flagsOf(masks_, (~std::uint64_t{0} << skip) &
                                                                ((std::uint64_t{1} << bit) - 1));
        lineFlags_ = 0;
        const std::size_t start = position_;
        const std::size_t end = block_ + bit;
        position_ = end + 1;
        if (joinPlainLines_ && flags == 0 && end >= start + 2 && piece_[end - 1] == '\r' &&
            piece_[start] != EndOfData) {
            ++number_;
            if (stretchLines_ == 0) {
                stretchStart_ = start;
                stretchNumber_ = number_;
            }
            stretchEnd_ = end - 1;
            ++stretchLines_;
        } else {
            flushStretch();
            if (!completeLine(start, end, flags)) return count_;
        }
        if (joinPlainLines_ && remaining_ != 0) joinRestOfBlock(bit);
    }
    flushStretch();
    return count_;
}

// The lines whose LFs are the bits of `ends`, all plain, join the stretch; the block is done.
void LineScanner::joinLinesEndingAt(std::uint64_t ends) {
    const auto last = static_cast<unsigned>(63 - std::countl_zero(ends));
    const std::uint64_t lines = bitCount(ends);
    if (stretchLines_ == 0) {
        stretchStart_ = position_;
        stretchNumber_ = number_ + 1;
    }
    stretchLines_ += lines;
    number_ += lines;
    stretchEnd_ = block_ + last - 1;
    position_ = block_ + last + 1;
    remaining_ = 0;
}

// When every line after the LF at `bit` that ends in this block is plain, as most blocks of a
// file are, they join the stretch at once. Those lines start after an LF of the block, so a
// line is plain when the byte before its LF is a CR, the byte before that no LF (not empty),
// and the block holds none of the flagged bytes after `bit`.
void LineScanner::joinRestOfBlock(unsigned bit) {
    const std::uint64_t after = bit == 63 ? 0 : ~std::uint64_t{0} << (bit + 1);
    const std::uint64_t ends = remaining_;
    if (((masks_.xx | masks_.ne | masks_.nul | masks_.sub | masks_.loneCr) & after) != 0 ||
        ((ends >> 1) & ~masks_.cr) != 0 || ((ends >> 2) & masks_.lf) != 0)
        return;
    joinLinesEndingAt(ends);
}

// The block just taken when the line that runs into it is plain so far: when that line and
// every line that ends in the block are plain, they all join the stretch at once, and true is
// returned. Bytes before the block are looked at directly: whether an LF at the block's first
// byte or two follows a CR, or ends an empty line.
bool LineScanner::joinPlainBlock() {
    const std::uint64_t ends = masks_.lf;
    const char* before = piece_.data() + block_;
    const std::uint64_t crBefore = (masks_.cr << 1) | (before[-1] == '\r');
    const std::uint64_t lfTwoBefore =
        (masks_.lf << 2) | std::uint64_t{before[-1] == '\n'} << 1 | (before[-2] == '\n');
    if ((masks_.xx | masks_.ne | masks_.nul | masks_.sub | masks_.loneCr) != 0 ||
        (ends & ~crBefore) != 0 || (ends & lfTwoBefore) != 0 || piece_[position_] == EndOfData)
        return false;
    if (ends == 0) return true;  // the line goes on, still plain
    joinLinesEndingAt(ends);
    return true;
}

void LineScanner::flushStretch() {
    if (stretchLines_ == 0) return;
    batch_[count_++] =
        ScannedLine{stretchNumber_, piece_.substr(stretchStart_, stretchEnd_ - stretchStart_),
                    stretchLines_ > 1 ? unsigned{JoinedLines} : 0u, nullptr};
    stretchLines_ = 0;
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
    // Dropping the CRs may bring letters together: the pairs are looked for again.
    return deliver(withoutCr_, DroppedCr | LineFlags(withoutCr_), &withoutCr_);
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

}  // namespace Quillmere
