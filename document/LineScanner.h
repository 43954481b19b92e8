// The line rules of a thing file, on bytes that arrive in pieces: LF ends a line and a CR right
// before it belongs to the line break; any other CR is dropped; a Ctrl-Z that opens a line (once
// its CRs are dropped) ends the data. Linear on any bytes, however they are split.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/LineFlags.h"

namespace Quillmere {

struct ScannedLine {
    std::uint64_t number;   // from 1, as the file's LFs count them
    std::string_view text;  // without its line break and its lone CRs; may be empty
    unsigned flags;         // LineFlag bits
    // Null when the text lies in the piece being fed (valid until feed returns). Otherwise the
    // text is the whole of this buffer of the scanner's, valid until the call for the line
    // returns; the caller may take its contents (swap them out).
    std::string* buffer;
};

class LineScanner {
  public:
    // A scanner that joins plain lines hands a run of them over as one: lines that end with CR
    // LF, are not empty and have no flag, which a consumer would only join by CR LF again. The
    // run's text is then the lines' bytes as they stand in the piece, its number the first's,
    // and its flags JoinedLines when it holds more than one.
    explicit LineScanner(bool joinPlainLines = false) : joinPlainLines_(joinPlainLines) {}

    // Calls onLine(const ScannedLine&) for each line that `bytes` completes, in order. Returns
    // false once a Ctrl-Z has ended the data: nothing after it is looked at.
    template <class OnLine>
    bool feed(std::string_view bytes, OnLine&& onLine) {
        begin(bytes);
        while (std::size_t count = next()) {
            for (std::size_t i = 0; i < count; ++i) onLine(batch_[i]);
        }
        return !ended_;
    }

    // The last line, when bytes follow the last LF (none for data that ends with an LF).
    template <class OnLine>
    void finish(OnLine&& onLine) {
        if (finishLine()) onLine(batch_[0]);
    }

    // A Ctrl-Z ended the data; it opened line endLine(). bytesAfterEnd(): some byte followed
    // the Ctrl-Z in what was fed (its own LF counts).
    bool ended() const { return ended_; }
    std::uint64_t endLine() const { return number_; }
    bool bytesAfterEnd() const { return bytesAfterEnd_; }

  private:
    static constexpr std::size_t BatchSize = 128;

    // One bit per byte of a block of 64: where it holds LF, CR, a CR not followed by LF, NUL,
    // the first letter of "XX" and of "Ne", and Ctrl-Z.
    struct BlockMasks {
        std::uint64_t lf, cr, loneCr, nul, xx, ne, sub;
    };

    void begin(std::string_view bytes);
    std::size_t next();
    bool finishLine();
    void continuePending();
    void appendPending(std::string_view raw, bool cutByLf);
    bool completeLine(std::size_t start, std::size_t end, unsigned flags);
    bool deliver(std::string_view text, unsigned flags, std::string* buffer);
    void flushStretch();
    void joinRestOfBlock(unsigned bit);
    bool joinPlainBlock();
    void joinLinesEndingAt(std::uint64_t ends);
    void loadBlock(std::size_t offset);
    void maskAhead(std::size_t offset);
    static unsigned flagsOf(const BlockMasks& masks, std::uint64_t range);

    std::array<ScannedLine, BatchSize> batch_;
    std::size_t count_ = 0;
    bool bufferInBatch_ = false;  // a line of the batch lies in one of the buffers below

    bool joinPlainLines_;
    std::size_t stretchStart_ = 0;  // the plain lines not yet handed over
    std::size_t stretchEnd_ = 0;
    std::uint64_t stretchNumber_ = 0;
    std::uint64_t stretchLines_ = 0;

    std::string_view piece_;
    std::size_t position_ = 0;  // where the next line of the piece starts
    bool pieceStarted_ = false;
    bool pieceDone_ = false;
    bool blockLoaded_ = false;
    std::size_t block_ = 0;  // the offset of the block masks_ describes
    BlockMasks masks_{};
    static constexpr std::size_t AheadBlocks = 32;  // masked at once, a call for many blocks
    std::array<BlockMasks, AheadBlocks> ahead_;
    std::size_t aheadOffset_ = 0;
    std::size_t aheadBlocks_ = 0;
    std::uint64_t remaining_ = 0;  // its LF bits not yet used
    unsigned lineFlags_ = 0;       // of the line at position_, in the blocks before block_

    // The line whose LF has not arrived yet, without its CRs.
    std::string pending_;
    bool pendingOpen_ = false;     // some of its bytes have arrived
    bool pendingDropped_ = false;  // one of its CRs is not the last byte so far
    bool pendingEndsCr_ = false;   // its last byte so far is a CR
    std::string withoutCr_;        // a line of the piece without its lone CRs

    std::uint64_t number_ = 0;
    bool ended_ = false;
    bool bytesAfterEnd_ = false;
};

// Appends `bytes` to `out` without their CRs, in time linear in their length.
void AppendWithoutCr(std::string& out, std::string_view bytes);

}  // namespace Quillmere
