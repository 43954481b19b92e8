#include "document/ThingReader.h"

#include <algorithm>

#include "document/CaptionList.h"
#include "document/Unit3.h"

namespace Quillmere {

namespace {

// Entries beyond this are moved into the list, not copied, and give the buffer's memory back.
constexpr std::size_t ScratchKeepLimit = 1 << 20;

}  // namespace

bool ThingReader::feed(std::string_view bytes) {
    const bool firstPiece = bytesFed_ == 0;
    bytesFed_ += bytes.size();
    const bool more = scanner_.feed(bytes, [this](const ScannedLine& scanned) { line(scanned); });
    flushRun();  // the caller may reuse its bytes
    if (firstPiece && more && expectedBytes_ > bytesFed_) reserveLists();
    return more;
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
    auto trim = [](auto& list) {
        if (list.capacity() > 4 * list.size() + 1024) list.shrink_to_fit();
    };
    trim(captions);
    trim(entries);
}

void ThingReader::finish() {
    scanner_.finish([this](const ScannedLine& scanned) { line(scanned); });
    closeEntry();
    trimLists();
}

void ThingReader::line(const ScannedLine& scanned) {
    if (target_ == 0 || !gatherTexts_ || handler_) {
        gather(scanned);
    } else if (scanned.number <= target_) {
        locate(scanned);
    } else {
        gather(scanned);
    }
}

// The last line handed over at or before the line sought holds it: its first line starts the
// entry if it opens one, and otherwise starts after the line break that joins it to the text
// before it. A run of joined lines holds the line further on.
void ThingReader::locate(const ScannedLine& scanned) {
    const std::size_t before = inEntry_ ? entryText_.Size() + run_.size() : 0;
    const std::size_t entriesBefore = captions.size();
    gather(scanned);
    candidate_.reset();
    if (!inEntry_) return;
    candidate_ =
        Candidate{static_cast<int>(captions.size()) - 1,
                  captions.size() > entriesBefore ? 0 : before + 2, target_ - scanned.number};
}

std::optional<LineInEntry> ThingReader::located() const {
    if (!candidate_ || static_cast<std::size_t>(candidate_->entry) >= entries.size()) return {};
    const std::string_view entry = entries[static_cast<std::size_t>(candidate_->entry)].Bytes();
    std::size_t offset = std::min(candidate_->offset, entry.size());
    // Lines inside an entry's text are joined by CR LF and hold no LF of their own. A run the
    // data ended in may hold fewer lines than asked for: the line is then past the end.
    for (std::uint64_t line = 0; line < candidate_->linesOn; ++line) {
        const std::size_t lf = entry.find('\n', offset);
        if (lf == std::string_view::npos) return {};
        offset = lf + 1;
    }
    return LineInEntry{candidate_->entry, offset};
}

void ThingReader::gather(const ScannedLine& scanned) {
    const std::string_view text = scanned.text;
    if (text.empty()) return;
    const std::string_view head = (scanned.flags & HasNul) ? textBeforeNul(text) : text;
    const EntryKind opens = EntryOpenedBy(head, scanned.flags & HasXX, scanned.flags & HasNe);
    if (opens == EntryKind::Section) {
        openEntry(scanned, SectionCaption(head));
    } else if (opens == EntryKind::Thing) {
        // Without entry texts to gather, a line in the scanner's buffer (a long one, most
        // likely) becomes its own caption rather than being copied into one.
        if (gatherTexts_ || scanned.buffer == nullptr) {
            openEntry(scanned, ThingCaption(text));
        } else {
            std::string line;
            line.swap(*scanned.buffer);
            openEntry(scanned, ThingCaption(std::move(line)));
        }
    } else if (inEntry_ && gatherTexts_) {
        appendLine(scanned);
    }
}

void ThingReader::openEntry(const ScannedLine& scanned, std::string caption) {
    closeEntry();
    if (!gatherTexts_) {
        // Only the caption is kept.
    } else if (scanned.buffer == nullptr) {
        run_ = scanned.text;
    } else {
        entryText_.Append(*scanned.buffer);
    }
    inEntry_ = true;
    if (handler_) {
        caption_ = std::move(caption);
    } else {
        captions.push_back(std::move(caption));
    }
}

void ThingReader::appendLine(const ScannedLine& scanned) {
    const std::string_view text = scanned.text;
    const char* runEnd = run_.data() + run_.size();
    if (scanned.buffer == nullptr && !run_.empty() && text.data() == runEnd + 2 &&
        runEnd[0] == '\r' && runEnd[1] == '\n') {
        run_ = std::string_view(run_.data(), run_.size() + 2 + text.size());
        return;
    }
    flushRun();
    entryText_.Append("\r\n");
    if (scanned.buffer == nullptr) {
        run_ = text;
    } else {
        entryText_.Append(text);
    }
}

void ThingReader::flushRun() {
    entryText_.Append(run_);
    run_ = {};
}

// The entry gets its text at its exact size, so entries carry no spare capacity.
void ThingReader::closeEntry() {
    if (!inEntry_) return;
    inEntry_ = false;
    if (!gatherTexts_) {
        run_ = {};
    } else if (handler_) {
        if (entryText_.Size() != 0) flushRun();
        handler_(entryText_.Size() == 0 ? run_ : entryText_.Bytes(), caption_);
    } else if (entryText_.Size() == 0) {
        entries.emplace_back(run_);
    } else {
        flushRun();
        if (entryText_.Room() > ScratchKeepLimit) {
            // Too large to hold twice: the entry takes the bytes, and the room they were
            // gathered with, which stays untouched memory until the entry is edited.
            entries.push_back(std::move(entryText_));
            entryText_ = LineText(std::string_view());
            // Found while its bytes are fresh in the cache, the line index lets the pane show
            // a large entry at no cost in its size.
            if (gatherTexts_) entries.back().IndexLines();
        } else {
            entries.emplace_back(entryText_.Bytes());
        }
    }
    run_ = {};
    entryText_.Clear(ScratchKeepLimit);
}

}  // namespace Quillmere
