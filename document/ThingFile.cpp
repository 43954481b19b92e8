#include "ThingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "Errors.h"

namespace {

constexpr std::string_view FileHeader = "Version 2;\r\n\r\n";
constexpr std::string_view EntryEnd = "\r\n\r\n";
constexpr std::size_t ReadChunkSize = 1 << 16;  // small enough to stay in cache while parsed
constexpr std::size_t WriteBufferSize = 1 << 20;
constexpr std::size_t ScratchKeepLimit = 1 << 20;
constexpr char EndOfData = '\x1A';

// Splits bytes into lines and lines into entries, in one pass over data that may arrive in chunks.
class ThingReader {
  public:
    // A reader that only lists the captions skips gathering the entry texts.
    explicit ThingReader(bool gatherTexts = true) : gatherTexts_(gatherTexts) {}

    // Returns false once a Ctrl-Z has ended the data: the rest need not be read.
    bool feed(std::string_view bytes);
    void finish();

    std::vector<std::string> entries;
    std::vector<std::string> captions;

  private:
    // `inChunk`: the text lies in the bytes being fed, not in a buffer of the reader's own.
    void rawLine(std::string_view raw, bool inChunk);
    void line(std::string_view text, unsigned flags, bool inChunk);
    void openEntry(std::string_view text, std::string caption, bool inChunk);
    void appendLine(std::string_view text, bool inChunk);
    void flushRun();
    void closeEntry();

    std::string pendingLine_;  // a line whose LF has not arrived yet
    // The entry being gathered is entryText_ followed by run_: a stretch of the bytes being fed
    // whose lines are already joined by CR LF, as most are in a file, so it is copied only once.
    std::string entryText_;
    std::string_view run_;
    std::string withoutCr_;
    bool gatherTexts_;
    bool inEntry_ = false;
    bool ended_ = false;
};

std::string sectionCaption(std::string_view head) {
    if (head.find(SectionStartWord) != std::string_view::npos) return std::string(SectionStartWord);
    if (head.find(SectionEndWord) != std::string_view::npos) return std::string(SectionEndWord);
    return std::string(SectionWord);
}

// A thing line without its first ';'.
std::string thingCaption(std::string_view text) {
    std::string caption(text);
    std::size_t semicolon = caption.find(';');
    if (semicolon != std::string::npos) caption.erase(semicolon, 1);
    return caption;
}

// Empties a buffer, giving its memory back when it has grown large.
void releaseIfLarge(std::string& buffer) {
    buffer.clear();
    if (buffer.capacity() > ScratchKeepLimit) std::string().swap(buffer);
}

// Whether a line that starts with `start` and goes on with `more` opens with Ctrl-Z, once its
// lone CRs are dropped.
bool beginsWithEndOfData(std::string_view start, std::string_view more) {
    for (std::string_view part : {start, more}) {
        for (char byte : part) {
            if (byte != '\r') return byte == EndOfData;
        }
    }
    return false;
}

bool ThingReader::feed(std::string_view bytes) {
    while (!ended_ && !bytes.empty()) {
        const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
        if (lf == nullptr) {
            // A Ctrl-Z that opens this line ends the data now, not when (if ever) its LF comes.
            ended_ = beginsWithEndOfData(pendingLine_, bytes);
            if (!ended_) pendingLine_.append(bytes);
            break;
        }
        std::size_t length = static_cast<const char*>(lf) - bytes.data();
        if (pendingLine_.empty()) {
            rawLine(bytes.substr(0, length), true);
        } else {
            pendingLine_.append(bytes.substr(0, length));
            rawLine(pendingLine_, false);
            releaseIfLarge(pendingLine_);
        }
        bytes.remove_prefix(length + 1);
    }
    flushRun();  // the caller may reuse its bytes
    return !ended_;
}

void ThingReader::finish() {
    if (!ended_) rawLine(pendingLine_, false);
    releaseIfLarge(pendingLine_);
    closeEntry();
}

// One pass over a line tells which of the rarer bytes it holds, so most lines need no further
// search. Eight bytes at a time: a word holds byte c exactly when (word ^ c...c) has a zero byte.
enum ByteFlag : unsigned { HasCr = 1, HasNul = 2, HasX = 4, HasN = 8 };

constexpr std::uint64_t EveryByte(unsigned char byte) { return 0x0101010101010101ull * byte; }

constexpr bool holdsZeroByte(std::uint64_t word) {
    return ((word - EveryByte(0x01)) & ~word & EveryByte(0x80)) != 0;
}

unsigned wordFlags(std::uint64_t word) {
    return holdsZeroByte(word ^ EveryByte('\r')) * HasCr | holdsZeroByte(word) * HasNul |
           holdsZeroByte(word ^ EveryByte('X')) * HasX |
           holdsZeroByte(word ^ EveryByte('N')) * HasN;
}

std::uint64_t loadWord(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

unsigned lineFlags(std::string_view text) {
    if (text.size() < 8) {
        std::uint64_t word = EveryByte(' ');  // padding that is none of the bytes looked for
        for (std::size_t i = 0; i < text.size(); ++i)
            word = (word << 8) | static_cast<unsigned char>(text[i]);
        return wordFlags(word);
    }
    unsigned flags = 0;
    for (std::size_t i = 0; i + 8 <= text.size(); i += 8)
        flags |= wordFlags(loadWord(text.data() + i));
    // The last eight bytes, overlapping the words before: flags only add up.
    return flags | wordFlags(loadWord(text.data() + text.size() - 8));
}

// Every CR is dropped: one before LF belongs to the line break, a lone one is discarded.
void ThingReader::rawLine(std::string_view raw, bool inChunk) {
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    unsigned flags = lineFlags(raw);
    if ((flags & HasCr) == 0) {
        line(raw, flags, inChunk);
        return;
    }
    withoutCr_.clear();
    for (char byte : raw) {
        if (byte != '\r') withoutCr_.push_back(byte);
    }
    line(withoutCr_, flags, false);
}

void ThingReader::line(std::string_view text, unsigned flags, bool inChunk) {
    if (text.empty()) return;
    if (text.front() == EndOfData) {
        ended_ = true;
        return;
    }
    std::string_view head = (flags & HasNul) ? textBeforeNul(text) : text;
    if ((flags & HasX) && head.find(SectionWord) != std::string_view::npos) {
        openEntry(text, sectionCaption(head), inChunk);
    } else if ((flags & HasN) && head.find(ThingWord) != std::string_view::npos) {
        openEntry(text, thingCaption(text), inChunk);
    } else if (inEntry_ && gatherTexts_) {
        appendLine(text, inChunk);
    }
}

void ThingReader::openEntry(std::string_view text, std::string caption, bool inChunk) {
    closeEntry();
    if (inChunk) {
        run_ = text;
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
    if (gatherTexts_ && entryText_.empty()) {
        entries.emplace_back(run_);
    } else if (gatherTexts_) {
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

void appendTo(EntryList& entries, CaptionList& captions, ThingReader& reader) {
    if (entries.empty()) {
        entries = std::move(reader.entries);
    } else {
        entries.insert(entries.end(), std::make_move_iterator(reader.entries.begin()),
                       std::make_move_iterator(reader.entries.end()));
    }
    captions.appendMany(std::move(reader.captions));
}

void checkPath(const std::string& path) {
    // A NUL would silently cut the name short and name another file.
    if (path.find('\0') != std::string::npos) throw InOutError(3);
}

// A file descriptor that is closed when it goes out of scope unless closed before.
class FileHandle {
  public:
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    void close() {
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) throw InOutError::fromErrno(errno);
    }

  private:
    int fd_;
};

// Buffered output to a file descriptor; large pieces bypass the buffer.
class FileSink {
  public:
    explicit FileSink(int fd) : fd_(fd), buffer_(new char[WriteBufferSize]) {}
    void write(std::string_view bytes) {
        if (used_ + bytes.size() > WriteBufferSize) flush();
        if (bytes.size() >= WriteBufferSize) {
            writeAll(bytes);
            return;
        }
        std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
    }
    void flush() {
        writeAll(std::string_view(buffer_.get(), used_));
        used_ = 0;
    }

  private:
    void writeAll(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t written = ::write(fd_, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) continue;
                throw InOutError::fromErrno(errno);
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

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
    out.write(FileHeader);
    std::size_t count = static_cast<std::size_t>(captions.count());
    for (std::size_t i = 0; i < count && i < entries.size(); ++i) {
        if (entries[i].empty()) continue;
        out.write(entries[i]);
        out.write(EntryEnd);
    }
}

std::string parentFolder(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file a path finally names, following symbolic links (also one that points nowhere yet).
std::string resolveLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string target(256, '\0');
        for (;;) {
            ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
            if (length < 0) throw InOutError::fromErrno(errno);
            if (static_cast<std::size_t>(length) < target.size()) {
                target.resize(static_cast<std::size_t>(length));
                break;
            }
            target.resize(target.size() * 2);  // the link may be longer than it said
        }
        path = target.front() == '/' ? target : parentFolder(path) + "/" + target;
    }
    throw InOutError::fromErrno(ELOOP);
}

// The process's file creation mask, read without changing it (umask() would change it for
// every thread for a moment).
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Only the superuser can give a file away; its group can still be kept by a member of it.
void keepOwner(int fd, const struct stat& existing) {
    if (::fchown(fd, existing.st_uid, existing.st_gid) == 0) return;
    [[maybe_unused]] int groupKept = ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
}

template <class Write>
void writeThrough(int fd, const Write& write) {
    FileSink sink(fd);
    write(sink);
    sink.flush();
}

// Something that is not a regular file (a FIFO, a device, /dev/stdout) is written in place.
template <class Write>
void writeInPlace(const std::string& path, const Write& write) {
    FileHandle file(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (file.get() < 0) throw InOutError::fromErrno(errno);
    writeThrough(file.get(), write);
    file.close();
}

// Writes a temporary file beside the target, gives it the target's permissions and owner,
// flushes it to disk and renames it over the target: the target is either old or new, never
// half written.
template <class Write>
void replaceFile(const std::string& target, const Write& write) {
    struct stat existing {};
    bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        throw InOutError::fromErrno(errno);  // a read-only file stays read-only
    mode_t mode = exists ? (existing.st_mode & 07777) : (0666 & ~currentUmask());

    std::string temporary = parentFolder(target) + "/.quillmere-XXXXXX";
    FileHandle file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0) throw InOutError::fromErrno(errno);
    try {
        writeThrough(file.get(), write);
        if (exists) keepOwner(file.get(), existing);
        if (::fchmod(file.get(), mode) != 0) throw InOutError::fromErrno(errno);
        if (::fsync(file.get()) != 0) throw InOutError::fromErrno(errno);
        file.close();
        if (::rename(temporary.c_str(), target.c_str()) != 0) throw InOutError::fromErrno(errno);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    FileHandle folder(::open(parentFolder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());  // the rename itself reaches the disk
}

template <class Write>
void writeFile(const std::string& path, const Write& write) {
    checkPath(path);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) throw InOutError::fromErrno(EISDIR);
        if (!S_ISREG(info.st_mode)) return writeInPlace(path, write);
    }
    replaceFile(resolveLinks(path), write);
}

}  // namespace

void ReadThingBytes(std::string_view bytes, EntryList& entries, CaptionList& captions) {
    ThingReader reader;
    reader.feed(bytes);
    reader.finish();
    appendTo(entries, captions, reader);
}

namespace {

void readFile(const std::string& path, ThingReader& reader) {
    checkPath(path);
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) throw InOutError::fromErrno(errno);
    ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    std::unique_ptr<char[]> chunk(new char[ReadChunkSize]);
    for (;;) {
        ssize_t got = ::read(file.get(), chunk.get(), ReadChunkSize);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw InOutError::fromErrno(errno);
        }
        if (got == 0 || !reader.feed(std::string_view(chunk.get(), static_cast<std::size_t>(got))))
            break;
    }
    file.close();
    reader.finish();
}

}  // namespace

void LoadThingFile(const std::string& path, EntryList& entries, CaptionList& captions) {
    ThingReader reader;
    readFile(path, reader);
    appendTo(entries, captions, reader);
}

void LoadThingCaptions(const std::string& path, CaptionList& captions) {
    ThingReader reader(false);
    readFile(path, reader);
    captions.appendMany(std::move(reader.captions));
}

std::string ThingFileBytes(const EntryList& entries, const CaptionList& captions) {
    StringSink sink;
    SizeSink size;
    writeThingFile(entries, captions, size);
    sink.text.reserve(size.bytes);  // one allocation instead of a doubling string
    writeThingFile(entries, captions, sink);
    return std::move(sink.text);
}

void SaveThingFile(const std::string& path, const EntryList& entries, const CaptionList& captions) {
    writeFile(path, [&](FileSink& sink) { writeThingFile(entries, captions, sink); });
}
