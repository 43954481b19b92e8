#include "document/ThingReader.h"

#include <algorithm>

#include "document/CaptionList.h"
#include "document/Unit3.h"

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
    auto trim = [](std::vector<std::string>& list) {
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
    if (scanned.number == target_ && gatherTexts_ && !handler_) {
        locate(scanned);
    } else {
        gather(scanned);
    }
}

// A line that opens an entry starts it; any other starts after the line break that joins it to
// the text before it.
void ThingReader::locate(const ScannedLine& scanned) {
    const std::size_t before = inEntry_ ? entryText_.size() + run_.size() : 0;
    const std::size_t entriesBefore = captions.size();
    gather(scanned);
    if (!inEntry_) return;
    located_ = LineInEntry{static_cast<int>(captions.size()) - 1,
                           captions.size() > entriesBefore ? 0 : before + 2};
}

std::optional<LineInEntry> ThingReader::located() const {
    if (!located_ || static_cast<std::size_t>(located_->entry) >= entries.size()) return {};
    const std::string& entry = entries[static_cast<std::size_t>(located_->entry)];
    return LineInEntry{located_->entry, std::min(located_->offset, entry.size())};
}

void ThingReader::gather(const ScannedLine& scanned) {
    const std::string_view text = scanned.text;
    if (text.empty()) return;
    const std::string_view head = (scanned.flags & HasNul) ? textBeforeNul(text) : text;
    if ((scanned.flags & HasX) && head.find(SectionWord) != std::string_view::npos) {
        openEntry(scanned, SectionCaption(head));
    } else if ((scanned.flags & HasN) && head.find(ThingWord) != std::string_view::npos) {
        // Without entry texts to gather, a line in the scanner's buffer (a long one, most
        // likely) becomes its own caption rather than being copied into one.
        if (gatherTexts_ || scanned.buffer == nullptr) {
            openEntry(scanned, ThingCaption(text));
        } else {
            std::string caption;
            caption.swap(*scanned.buffer);
            std::size_t semicolon = caption.find(';');
            if (semicolon != std::string::npos) caption.erase(semicolon, 1);
            openEntry(scanned, std::move(caption));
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
        entryText_.swap(*scanned.buffer);  // a long line is not copied again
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
    entryText_.append("\r\n");
    if (scanned.buffer == nullptr) {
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
    } else if (handler_) {
        if (!entryText_.empty()) flushRun();
        handler_(entryText_.empty() ? run_ : std::string_view(entryText_), caption_);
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
    entryText_.clear();
    if (entryText_.capacity() > ScratchKeepLimit) std::string().swap(entryText_);
}
