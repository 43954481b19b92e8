#include "document/ThingReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "document/LineFlags.h"
#include "document/Unit3.h"

namespace {

// Buffers that grow beyond this give their memory back, and entries beyond it are moved, not
// copied.
constexpr std::size_t ScratchKeepLimit = 1 << 20;
constexpr char EndOfData = '\x1A';

// `found` is where `head` first holds XXXSection; either longer word can only begin there or
// later, and most often it begins right there.
std::string sectionCaption(std::string_view head, std::size_t found) {
    std::string_view rest = head.substr(found);
    if (rest.starts_with(SectionStartWord) ||
        rest.find(SectionStartWord, 1) != std::string_view::npos)
        return std::string(SectionStartWord);
    if (rest.starts_with(SectionEndWord) || rest.find(SectionEndWord, 1) != std::string_view::npos)
        return std::string(SectionEndWord);
    return std::string(SectionWord);
}

// A thing line without its first ';'.
std::string thingCaption(std::string_view text) {
    std::size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos) return std::string(text);
    std::string caption;
    caption.reserve(text.size() - 1);  // built in place: erasing would move a long line's tail
    caption.append(text.substr(0, semicolon)).append(text.substr(semicolon + 1));
    return caption;
}

// Empties a buffer, giving its memory back when it has grown large.
void releaseIfLarge(std::string& buffer) {
    buffer.clear();
    if (buffer.capacity() > ScratchKeepLimit) std::string().swap(buffer);
}

// Appends `bytes` to `out` without their CRs. Eight bytes at a time: words without a CR are
// copied whole and words of CRs alone skipped, so no input makes it slow.
void appendWithoutCr(std::string& out, std::string_view bytes) {
    // A long line grows fourfold: fewer copies of it, and fewer fresh pages touched.
    if (out.size() + bytes.size() > out.capacity() && out.capacity() >= ScratchKeepLimit)
        out.reserve(std::max(out.capacity() * 4, out.size() + bytes.size()));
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
    for (; i + 8 <= bytes.size();) {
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

}  // namespace

// A line split across chunks waits in pendingLine_ without its CRs, so it is never looked at
// again while it grows: each byte is handled once, however long the line. While it is empty,
// the line so far held CRs alone, which add nothing: its rest can be read where it lies.
bool ThingReader::feed(std::string_view bytes) {
    const bool firstPiece = bytesFed_ == 0;
    bytesFed_ += bytes.size();
    while (!ended_ && !bytes.empty()) {
        const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
        if (lf == nullptr) {
            lineOpen_ = true;
            appendWithoutCr(pendingLine_, bytes);
            // A Ctrl-Z that opens this line ends the data now, not when (if ever) its LF comes.
            ended_ = !pendingLine_.empty() && pendingLine_.front() == EndOfData;
            break;
        }
        std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data());
        if (pendingLine_.empty()) {
            rawLine(bytes.substr(0, length), true);
        } else {
            appendWithoutCr(pendingLine_, bytes.substr(0, length));
            rawLine(pendingLine_, false);
            releaseIfLarge(pendingLine_);
        }
        bytes.remove_prefix(length + 1);
        lineOpen_ = false;
    }
    flushRun();  // the caller may reuse its bytes
    if (firstPiece && !ended_ && expectedBytes_ > bytesFed_) reserveLists();
    return !ended_;
}

// The first piece tells how densely the data holds entries. Growing a list of a million entries
// step by step would move and touch it twice over.
void ThingReader::reserveLists() {
    constexpr std::size_t FewEntries = 64;  // too few to judge by; the lists grow as usual
    if (captions.size() < FewEntries) return;
    const double perByte = static_cast<double>(captions.size()) / static_cast<double>(bytesFed_);
    const auto expected =
        static_cast<std::size_t>(perByte * static_cast<double>(expectedBytes_) * 1.125) +
        FewEntries;
    captions.reserve(expected);
    if (gatherTexts_) entries.reserve(expected);
}

// When the first piece was denser than the rest, the lists give back the room they did not use.
void ThingReader::trimLists() {
    auto trim = [](std::vector<std::string>& list) {
        if (list.capacity() > 4 * list.size() + 1024) list.shrink_to_fit();
    };
    trim(captions);
    trim(entries);
}

void ThingReader::finish() {
    if (!ended_ && lineOpen_) rawLine(pendingLine_, false);
    releaseIfLarge(pendingLine_);
    closeEntry();
    trimLists();
}

// Every CR is dropped: one before LF belongs to the line break, a lone one is discarded.
void ThingReader::rawLine(std::string_view raw, bool inChunk) {
    ++lineNumber_;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    unsigned flags = LineFlags(raw);
    if ((flags & HasCr) == 0) {
        line(raw, flags, inChunk);
        return;
    }
    withoutCr_.clear();
    appendWithoutCr(withoutCr_, raw);
    line(withoutCr_, flags, false);
    releaseIfLarge(withoutCr_);
}

void ThingReader::line(std::string_view text, unsigned flags, bool inChunk) {
    const bool located = lineNumber_ == target_ && gatherTexts_;
    const std::size_t before = inEntry_ ? entryText_.size() + run_.size() : 0;
    const std::size_t entriesBefore = captions.size();
    if (!text.empty() && text.front() == EndOfData) {
        ended_ = true;
        return;
    }
    if (!text.empty()) gather(text, flags, inChunk);
    if (!located || !inEntry_) return;
    // A line that opens an entry starts it; any other starts after the line break that joins it.
    located_ = LineInEntry{static_cast<int>(captions.size()) - 1,
                           captions.size() > entriesBefore ? 0 : before + 2};
}

std::optional<LineInEntry> ThingReader::located() const {
    if (!located_ || static_cast<std::size_t>(located_->entry) >= entries.size()) return {};
    const std::string& entry = entries[static_cast<std::size_t>(located_->entry)];
    return LineInEntry{located_->entry, std::min(located_->offset, entry.size())};
}

void ThingReader::gather(std::string_view text, unsigned flags, bool inChunk) {
    std::string_view head = (flags & HasNul) ? textBeforeNul(text) : text;
    std::size_t section = (flags & HasX) ? head.find(SectionWord) : std::string_view::npos;
    if (section != std::string_view::npos) {
        openEntry(text, sectionCaption(head, section), inChunk);
    } else if ((flags & HasN) && head.find(ThingWord) != std::string_view::npos) {
        openEntry(text, takeThingCaption(text), inChunk);
    } else if (inEntry_ && gatherTexts_) {
        appendLine(text, inChunk);
    }
}

// Without entry texts to gather, a long pending line becomes its own caption rather than being
// copied into one.
std::string ThingReader::takeThingCaption(std::string_view text) {
    if (gatherTexts_ || text.data() != pendingLine_.data() || text.size() != pendingLine_.size())
        return thingCaption(text);
    std::size_t semicolon = text.find(';');
    std::string caption;
    caption.swap(pendingLine_);
    if (semicolon != std::string_view::npos) caption.erase(semicolon, 1);
    return caption;
}

void ThingReader::openEntry(std::string_view text, std::string caption, bool inChunk) {
    closeEntry();
    if (!gatherTexts_) {
        // Only the caption is kept.
    } else if (inChunk) {
        run_ = text;
    } else if (text.data() == pendingLine_.data() && text.size() == pendingLine_.size()) {
        entryText_.swap(pendingLine_);  // a long line is not copied again
    } else {
        entryText_.assign(text);
    }
    inEntry_ = true;
    captions.push_back(std::move(caption));
}

void ThingReader::appendLine(std::string_view text, bool inChunk) {
    const char* runEnd = run_.data() + run_.size();
    if (inChunk && !run_.empty() && text.data() == runEnd + 2 && runEnd[0] == '\r' &&
        runEnd[1] == '\n') {
        run_ = std::string_view(run_.data(), run_.size() + 2 + text.size());
        return;
    }
    flushRun();
    entryText_.append("\r\n");
    if (inChunk) {
        run_ = text;
    } else {
        entryText_.append(text);
    }
}

void ThingReader::flushRun() {
    entryText_.append(run_);
    run_ = {};
}

// The entry gets its text at its exact size, so entries carry no spare capacity.
void ThingReader::closeEntry() {
    if (!inEntry_) return;
    inEntry_ = false;
    if (!gatherTexts_) {
        run_ = {};
    } else if (entryText_.empty()) {
        entries.emplace_back(run_);
    } else {
        flushRun();
        if (entryText_.capacity() > ScratchKeepLimit) {
            entries.push_back(std::move(entryText_));  // too large to hold twice
        } else {
            entries.emplace_back(entryText_);
        }
    }
    run_ = {};
    releaseIfLarge(entryText_);
}
