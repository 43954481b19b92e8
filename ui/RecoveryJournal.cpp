#include "ui/RecoveryJournal.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace Quillmere::Journal {

namespace {

constexpr std::string_view HeadingLine = "Quillmere recovery journal 1\n";
// An entry's line is short: a word and a few numbers.
constexpr std::size_t LineLimit = 200;

constexpr std::uint64_t HashStart = 14695981039346656037ull;

std::uint64_t hashOn(std::uint64_t hash, std::string_view part) {
    for (unsigned char c : part) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

constexpr std::size_t HashDigits = 16;

// Appends an entry whose bytes `writeBytes` appends (`length` of them), its hash left to Seal
// when not `sealed`.
template <typename WriteBytes>
void appendEntry(std::string& out, std::string_view kind,
                 std::initializer_list<std::uint64_t> numbers, std::size_t length,
                 WriteBytes writeBytes, bool sealed = true) {
    const std::size_t at = out.size();
    out += kind;
    for (std::uint64_t number : numbers) out += ' ' + std::to_string(number);
    out += ' ' + std::to_string(length) + ' ';
    out.append(HashDigits, '0');
    out += '\n';
    writeBytes(out);
    out += '\n';
    if (sealed) Seal(out, at);
}

void appendEntry(std::string& out, std::string_view kind,
                 std::initializer_list<std::uint64_t> numbers, std::string_view first,
                 std::string_view second = {}) {
    appendEntry(out, kind, numbers, first.size() + second.size(), [&](std::string& to) {
        to += first;
        to += second;
    });
}

std::size_t digits(std::size_t number) { return std::to_string(number).size(); }

// One entry of a document: "CAPTION-LENGTH TEXT-LENGTH\n" then the caption and the text.
void appendDocumentEntry(std::string& out, std::string_view caption, std::string_view text) {
    out += std::to_string(caption.size()) + ' ' + std::to_string(text.size()) + '\n';
    out += caption;
    out += text;
}

// The whole of `text` as a number: digits only, nothing else.
bool readNumber(std::string_view text, std::uint64_t& number, int base = 10) {
    if (text.empty()) return false;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), number, base);
    return read.ec == std::errc() && read.ptr == text.data() + text.size();
}

struct Entry {
    std::string_view kind;
    std::vector<std::uint64_t> numbers;
    std::string_view bytes;
};

// The whole entry at `at`, which then moves past it; nothing when it is cut off or damaged.
std::optional<Entry> readEntry(std::string_view journal, std::size_t& at) {
    const std::size_t end = journal.find('\n', at);
    if (end == std::string_view::npos || end - at > LineLimit) return std::nullopt;
    const std::string_view line = journal.substr(at, end - at);
    const std::size_t hashAt = line.rfind(' ');
    if (hashAt == std::string_view::npos) return std::nullopt;
    std::uint64_t hash = 0;
    const std::string_view hex = line.substr(hashAt + 1);
    if (hex.size() != HashDigits || hex.find_first_not_of("0123456789abcdef") != hex.npos ||
        !readNumber(hex, hash, 16))
        return std::nullopt;
    Entry entry;
    std::vector<std::uint64_t> numbers;
    std::size_t word = 0;
    const std::string_view fields = line.substr(0, hashAt);
    while (word <= fields.size()) {
        std::size_t blank = fields.find(' ', word);
        if (blank == std::string_view::npos) blank = fields.size();
        const std::string_view field = fields.substr(word, blank - word);
        if (entry.kind.empty()) {
            entry.kind = field;
        } else {
            std::uint64_t number = 0;
            if (!readNumber(field, number)) return std::nullopt;
            numbers.push_back(number);
        }
        word = blank + 1;
    }
    if (numbers.empty()) return std::nullopt;
    const std::uint64_t length = numbers.back();
    numbers.pop_back();
    if (length > journal.size() - end - 1 || journal.size() - end - 1 - length < 1 ||
        journal[end + 1 + length] != '\n')
        return std::nullopt;
    entry.bytes = journal.substr(end + 1, length);
    if (hashOn(hashOn(HashStart, fields), entry.bytes) != hash) return std::nullopt;
    entry.numbers = std::move(numbers);
    at = end + 1 + length + 1;
    return entry;
}

// Reads one document entry from `bytes` at `at`; false when it does not fit.
bool readDocumentEntry(std::string_view bytes, std::size_t& at, std::string& caption,
                       std::string& text) {
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) return false;
    std::uint64_t captionLength = 0, textLength = 0;
    const char* first = bytes.data() + at;
    const char* last = bytes.data() + end;
    auto read = std::from_chars(first, last, captionLength);
    if (read.ec != std::errc() || read.ptr == last || *read.ptr != ' ') return false;
    read = std::from_chars(read.ptr + 1, last, textLength);
    if (read.ec != std::errc() || read.ptr != last) return false;
    if (captionLength > bytes.size() - end - 1 ||
        textLength > bytes.size() - end - 1 - captionLength)
        return false;
    caption.assign(bytes.substr(end + 1, captionLength));
    text.assign(bytes.substr(end + 1 + captionLength, textLength));
    at = end + 1 + captionLength + textLength;
    return true;
}

bool applyWhole(const Entry& entry, EntryList& entries, CaptionList& captions) {
    if (entry.numbers.size() != 1) return false;
    std::vector<std::string> names;
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < entry.numbers[0]; ++i) {
        std::string caption, text;
        if (!readDocumentEntry(entry.bytes, at, caption, text)) return false;
        names.push_back(std::move(caption));
        entries.push_back(std::move(text));
    }
    if (at != entry.bytes.size()) return false;
    captions.appendMany(std::move(names));
    return true;
}

// One edit; false, changing nothing, when it does not fit the document.
bool applyEdit(const Entry& entry, EntryList& entries, CaptionList& captions) {
    const std::vector<std::uint64_t>& n = entry.numbers;
    if (n.empty() || n[0] > entries.size() ||
        entries.size() != static_cast<std::size_t>(captions.count()))
        return false;
    const auto k = static_cast<std::size_t>(n[0]);
    if (entry.kind == "insert" && n.size() == 1) {
        std::string caption, text;
        std::size_t at = 0;
        if (!readDocumentEntry(entry.bytes, at, caption, text) || at != entry.bytes.size())
            return false;
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(k), std::move(text));
        captions.append(caption);
        captions.move(captions.count() - 1, static_cast<int>(k));
        return true;
    }
    if (k == entries.size()) return false;
    if (entry.kind == "replace" && n.size() == 3) {
        LineText& text = entries[k];
        if (n[1] > text.Size() || n[2] > text.Size() - n[1]) return false;
        text.Replace(n[1], n[1] + n[2], entry.bytes);
        return true;
    }
    if (entry.kind == "delete" && n.size() == 1 && entry.bytes.empty()) {
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(k));
        captions.remove(static_cast<int>(k));
        return true;
    }
    return false;
}

std::optional<Entry> readBase(std::string_view journal, std::size_t& at) {
    if (journal.substr(0, HeadingLine.size()) != HeadingLine)
        throw std::runtime_error("not a recovery journal");
    at = HeadingLine.size();
    std::optional<Entry> base = readEntry(journal, at);
    if (!base || !((base->kind == "file" && base->numbers.size() == 5) ||
                   (base->kind == "whole" && base->numbers.size() == 1)))
        throw std::runtime_error("the journal's base is damaged");
    return base;
}

}  // namespace

std::string_view Heading() { return HeadingLine; }

void AppendFileBase(std::string& out, const FileIdentity& file) {
    appendEntry(out, "file",
                {file.device, file.inode, file.size, static_cast<std::uint64_t>(file.mtimeSeconds),
                 static_cast<std::uint64_t>(file.mtimeNanoseconds)},
                {});
}

namespace {

std::size_t wholeBytes(const EntryList& entries, const std::vector<std::string>& captions) {
    std::size_t size = 0;
    for (std::size_t k = 0; k < entries.size(); ++k)
        size += digits(captions[k].size()) + digits(entries[k].Size()) + 2 + captions[k].size() +
                entries[k].Size();
    return size;
}

std::vector<std::string> captionsOf(const CaptionList& captions) {
    std::vector<std::string> names(static_cast<std::size_t>(captions.count()));
    for (std::size_t k = 0; k < names.size(); ++k) names[k] = captions.get(static_cast<int>(k));
    return names;
}

}  // namespace

std::size_t WholeSize(const EntryList& entries, const CaptionList& captions) {
    return LineLimit + wholeBytes(entries, captionsOf(captions));
}

void AppendWhole(std::string& out, const EntryList& entries, const CaptionList& captions,
                 bool sealed) {
    const std::vector<std::string> names = captionsOf(captions);
    if (names.size() != entries.size()) throw std::out_of_range("captions and entries differ");
    appendEntry(
        out, "whole", {entries.size()}, wholeBytes(entries, names),
        [&](std::string& to) {
            for (std::size_t k = 0; k < entries.size(); ++k)
                appendDocumentEntry(to, names[k], entries[k].Bytes());
        },
        sealed);
}

void Seal(std::string& out, std::size_t at) {
    const std::size_t end = out.find('\n', at);
    const std::size_t hashAt = end - HashDigits;
    const std::string_view line = std::string_view(out).substr(at, hashAt - 1 - at);
    const std::size_t length = out.size() - 1 - (end + 1);
    const std::uint64_t hash =
        hashOn(hashOn(HashStart, line), std::string_view(out).substr(end + 1, length));
    char hex[HashDigits + 1];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    out.replace(hashAt, HashDigits, hex, HashDigits);
}

void AppendReplace(std::string& out, int k, std::size_t from, std::size_t removed,
                   std::string_view bytes) {
    appendEntry(out, "replace", {static_cast<std::uint64_t>(k), from, removed}, bytes);
}

void AppendDelete(std::string& out, int k) {
    appendEntry(out, "delete", {static_cast<std::uint64_t>(k)}, {});
}

void AppendInsert(std::string& out, int k, std::string_view caption, std::string_view text) {
    std::string head = std::to_string(caption.size()) + ' ' + std::to_string(text.size()) + '\n';
    head += caption;
    appendEntry(out, "insert", {static_cast<std::uint64_t>(k)}, head, text);
}

std::optional<FileIdentity> BaseFile(std::string_view start) {
    std::size_t at = 0;
    const std::optional<Entry> base = readBase(start, at);
    if (base->kind != "file") return std::nullopt;
    const std::vector<std::uint64_t>& n = base->numbers;
    return FileIdentity{n[0], n[1], n[2], static_cast<std::int64_t>(n[3]), static_cast<long>(n[4])};
}

Replayed Replay(std::string_view journal, EntryList& entries, CaptionList& captions) {
    std::size_t at = 0;
    const std::optional<Entry> base = readBase(journal, at);
    if (base->kind == "whole" && !applyWhole(*base, entries, captions))
        throw std::runtime_error("the journal's base is damaged");
    Replayed replayed;
    replayed.length = at;
    while (at < journal.size()) {
        const std::optional<Entry> edit = readEntry(journal, at);
        if (!edit || !applyEdit(*edit, entries, captions)) {
            replayed.damaged = true;
            break;
        }
        replayed.length = at;
    }
    return replayed;
}

}  // namespace Quillmere::Journal
