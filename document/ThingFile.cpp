#include "document/ThingFile.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "document/ThingReader.h"
#include "rtl/FileAccess.h"
#include "syntax/ThingSyntax.h"

namespace Quillmere {

namespace {

// The version line, then an empty line; each entry, then an empty line.
constexpr std::string_view EntryEnd = "\r\n\r\n";

class SizeSink {
  public:
    void write(std::string_view bytes) { this->bytes += bytes.size(); }
    std::size_t bytes = 0;
};

class StringSink {
  public:
    void write(std::string_view bytes) { text.append(bytes); }
    std::string text;
};

template <class Sink>
void writeThingFile(const EntryList& entries, const CaptionList& captions, Sink& out) {
    out.write(VersionLine);
    out.write(EntryEnd);
    std::size_t count = static_cast<std::size_t>(captions.count());
    for (std::size_t i = 0; i < count && i < entries.size(); ++i) {
        const LineText& entry = entries[i];
        if (entry.Size() == 0) continue;
        // Read where the bytes lie, around the gap of an entry being edited.
        const LineText::Pieces pieces = entry.Range(0, entry.Size());
        out.write(pieces.first);
        if (!pieces.second.empty()) out.write(pieces.second);
        out.write(EntryEnd);
    }
}

void appendTo(EntryList& entries, CaptionList& captions, ThingReader& reader) {
    if (entries.empty()) {
        entries = std::move(reader.entries);
    } else {
        entries.insert(entries.end(), std::make_move_iterator(reader.entries.begin()),
                       std::make_move_iterator(reader.entries.end()));
    }
    captions.appendMany(std::move(reader.captions));
}

// Nothing reaches the lists unless the whole file was read.
void readWith(const std::string& path, ThingReader& reader) {
    // Only a hint for the lists' room; without it they grow as they fill.
    if (const std::optional<FileIdentity> identity = IdentityOf(path))
        reader.expectBytes(static_cast<std::size_t>(identity->size));
    ReadFileInChunks(path, [&](std::string_view chunk) { return reader.feed(chunk); });
    reader.finish();
}

void readWith(int fd, ThingReader& reader) {
    ReadDescriptorInChunks(fd, [&](std::string_view chunk) { return reader.feed(chunk); });
    reader.finish();
}

}  // namespace

void ReadThingBytes(std::string_view bytes, EntryList& entries, CaptionList& captions) {
    ThingReader reader;
    // A first piece the size of a file's chunk tells the reader how much room the lists need.
    constexpr std::size_t FirstPiece = 1 << 16;
    // The hint must precede the first feed, as the reader sizes its lists only after that piece.
    // With 1 MiB of data and 128 entries in the first 64 KiB, it reserves 2048 * 1.125 + 64 = 2368
    // places.
    reader.expectBytes(bytes.size());
    // The rest is fed only if no Ctrl-Z ended the data in the first piece; for short input it is
    // an empty piece, which changes nothing.
    if (reader.feed(bytes.substr(0, std::min(bytes.size(), FirstPiece))))
        reader.feed(bytes.substr(std::min(bytes.size(), FirstPiece)));
    reader.finish();
    appendTo(entries, captions, reader);
}

void LoadThingFile(const std::string& path, EntryList& entries, CaptionList& captions) {
    ThingReader reader;
    readWith(path, reader);
    appendTo(entries, captions, reader);
}

std::optional<LineInEntry> LoadThingFileAt(const std::string& path, EntryList& entries,
                                           CaptionList& captions, std::uint64_t line) {
    ThingReader reader;
    reader.locateLine(line);
    readWith(path, reader);
    // Must come before appendTo, which empties the reader's entries that located() searches. The
    // index counts from the reader's first entry, so it fits the caller's list only if that was
    // empty.
    std::optional<LineInEntry> at = reader.located();
    appendTo(entries, captions, reader);
    return at;
}

void LoadThingCaptions(const std::string& path, CaptionList& captions) {
    ThingReader reader(false);
    readWith(path, reader);
    captions.appendMany(std::move(reader.captions));
}

void LoadThingStream(int fd, EntryList& entries, CaptionList& captions) {
    ThingReader reader;
    readWith(fd, reader);
    appendTo(entries, captions, reader);
}

void LoadThingCaptionsStream(int fd, CaptionList& captions) {
    ThingReader reader(false);
    readWith(fd, reader);
    captions.appendMany(std::move(reader.captions));
}

std::string ThingFileBytes(const EntryList& entries, const CaptionList& captions) {
    std::string bytes;
    ThingFileBytesInto(entries, captions, bytes);
    return bytes;
}

std::size_t ThingFileSize(const EntryList& entries, const CaptionList& captions) {
    SizeSink size;
    writeThingFile(entries, captions, size);
    return size.bytes;
}

void ThingFileBytesInto(const EntryList& entries, const CaptionList& captions, std::string& bytes) {
    StringSink sink;
    // Taking over the caller's string keeps its capacity, since clear() does not release it.
    sink.text = std::move(bytes);
    sink.text.clear();
    sink.text.reserve(ThingFileSize(entries, captions));  // one allocation, not a doubling string
    writeThingFile(entries, captions, sink);
    bytes = std::move(sink.text);
}

FileIdentity SaveThingFile(const std::string& path, const EntryList& entries,
                           const CaptionList& captions) {
    return WriteFile(path, ThingFileSize(entries, captions),
                     [&](FileSink& sink) { writeThingFile(entries, captions, sink); });
}

std::optional<FileIdentity> SaveThingFile(const std::string& path, const EntryList& entries,
                                          const CaptionList& captions, const ReplaceCheck& check) {
    return WriteFile(
        path, ThingFileSize(entries, captions),
        [&](FileSink& sink) { writeThingFile(entries, captions, sink); }, check);
}

void SaveThingStream(int fd, const EntryList& entries, const CaptionList& captions) {
    WriteDescriptor(fd, [&](FileSink& sink) { writeThingFile(entries, captions, sink); });
}

}  // namespace Quillmere
