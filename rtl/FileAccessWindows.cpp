// Files on Windows: wide names from the program's UTF-8, handles instead of descriptors, and the
// same promises as on Linux: a save replaces the file whole or writes it in place with a whole
// copy kept first.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <utility>

#include "rtl/Errors.h"
#include "rtl/FileAccess.h"
#include "rtl/RecoveryStore.h"
#include "rtl/SaveSteps.h"
#include "rtl/WindowsNames.h"

namespace Quillmere {

namespace {

constexpr std::size_t ReadChunkSize = 1 << 16;  // small enough to stay in cache while parsed

constexpr int AccessDenied = ERROR_ACCESS_DENIED;
constexpr int BadName = 3;  // "Nom de fichier incorrect"

// The platform's error for the last failed call. A write to a pipe whose reader has gone is told
// as on Linux: the pipe is being closed (wine says the pipe is not connected).
InOutError lastError() {
    const DWORD code = ::GetLastError();
    if (code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA || code == ERROR_PIPE_NOT_CONNECTED)
        return InOutError(ERROR_NO_DATA);
    if (code == ERROR_INVALID_NAME || code == ERROR_BAD_PATHNAME || code == ERROR_DIRECTORY)
        return InOutError(BadName).WithNote("Windows does not allow this name");
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION)
        return InOutError(static_cast<int>(code)).WithNote("another program holds the file open");
    return InOutError(static_cast<int>(code));
}

void orThrow(BOOL done) {
    if (!done) throw lastError();
}

// Windows takes some names apart or changes them silently: "a:b" is a stream of the file "a", and
// a trailing dot or blank is dropped. Such a name, and one with a NUL, is refused.
void checkName(const std::string& path) {
    if (path.find('\0') != std::string::npos) throw InOutError(BadName);
    std::size_t start = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    if (path.compare(0, 4, "\\\\?\\") == 0) start = 4;
    std::size_t partStart = start;
    for (std::size_t i = start; i <= path.size(); ++i) {
        const char c = i < path.size() ? path[i] : '\\';
        if (c == '\\' || c == '/') {
            const std::string part = path.substr(partStart, i - partStart);
            if (!part.empty() && part != "." && part != ".." &&
                (part.back() == '.' || part.back() == ' '))
                throw InOutError(BadName).WithNote("Windows does not allow this name");
            partStart = i + 1;
            continue;
        }
        if (std::strchr("<>:\"|?*", c) != nullptr || static_cast<unsigned char>(c) < 32)
            throw InOutError(BadName).WithNote("Windows does not allow this name");
    }
}

// The full wide name: Windows' replace calls refuse relative names.
std::wstring fullName(const std::string& path) {
    checkName(path);
    const std::wstring wide = WideOf(path);
    DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) throw lastError();
    std::wstring full(length, L'\0');
    length = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    if (length == 0) throw lastError();
    full.resize(length);
    return full;
}

std::wstring parentFolder(const std::wstring& full) {
    const std::size_t slash = full.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : full.substr(0, slash);
}

// Windows says "path not found" both for a folder that is missing and for a file that stands
// where a folder should; told apart as on Linux: "Fichier introuvable" and "Nom de fichier
// incorrect".
InOutError pathNotFound(const std::wstring& full) {
    for (std::wstring folder = parentFolder(full); folder.size() > 3;) {
        const DWORD attributes = ::GetFileAttributesW(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            return InOutError(attributes & FILE_ATTRIBUTE_DIRECTORY ? ERROR_FILE_NOT_FOUND : BadName);
        const std::wstring up = parentFolder(folder);
        if (up == folder) break;
        folder = up;
    }
    return InOutError(ERROR_FILE_NOT_FOUND);
}

// The error of a call on the file `full`.
InOutError lastErrorOn(const std::wstring& full) {
    if (::GetLastError() == ERROR_PATH_NOT_FOUND) return pathNotFound(full);
    return lastError();
}

// A handle that is closed when it goes out of scope unless handed on.
class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(Handle&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle& operator=(Handle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~Handle() {
        if (valid()) ::CloseHandle(handle_);
    }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    // A C runtime descriptor that owns the handle from now on (for FileSink).
    int toDescriptor() {
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle_), _O_BINARY);
        if (fd < 0) throw InOutError(4);
        handle_ = INVALID_HANDLE_VALUE;
        return fd;
    }
    void close() {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        orThrow(::CloseHandle(handle));
    }

  private:
    HANDLE handle_;
};

// A descriptor from Handle::toDescriptor, closed with its handle.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) _close(fd_);
    }
    int get() const { return fd_; }
    HANDLE handle() const { return reinterpret_cast<HANDLE>(_get_osfhandle(fd_)); }
    void close() {
        const int fd = fd_;
        fd_ = -1;
        if (_close(fd) != 0) throw InOutError(ERROR_WRITE_FAULT);
    }

  private:
    int fd_;
};

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens an existing regular file; a folder, a device or a pipe is refused with access denied.
Handle openRegularFile(const std::wstring& name, DWORD access, DWORD share) {
    Handle file(::CreateFileW(name.c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) throw lastErrorOn(name);
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) throw InOutError(AccessDenied);
    return file;
}

std::int64_t unixTenthsOfMicroseconds(const FILETIME& time) {
    constexpr std::int64_t From1601To1970 = 116444736000000000;
    return static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) |
                                     time.dwLowDateTime) -
           From1601To1970;
}

// The volume's serial number and the file's index stand for Linux's device and inode (the C
// runtime's st_ino is always 0).
FileIdentity identityOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    orThrow(::GetFileInformationByHandle(file, &info));
    FileIdentity identity;
    identity.device = info.dwVolumeSerialNumber;
    identity.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    identity.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    const std::int64_t written = unixTenthsOfMicroseconds(info.ftLastWriteTime);
    identity.mtimeSeconds = written / 10000000;
    identity.mtimeNanoseconds = static_cast<long>(written % 10000000) * 100;
    return identity;
}

void setSize(HANDLE file, std::uint64_t size) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    orThrow(::SetFilePointerEx(file, at, nullptr, FILE_BEGIN));
    orThrow(::SetEndOfFile(file));
}

void rewind(HANDLE file) {
    LARGE_INTEGER start{};
    orThrow(::SetFilePointerEx(file, start, nullptr, FILE_BEGIN));
}

void writeThrough(int fd, const FileWriter& write) {
    FileSink sink(fd);
    write(sink);
    sink.flush();
}

// --- The temporary file beside the target --------------------------------------------------

// Temporary names are ".quillmere-PID-RANDOM.tmp": which process wrote them, so that a later save
// can tell a dead writer's leftovers from a running one's.
constexpr wchar_t TemporaryPrefix[] = L".quillmere-";
constexpr std::size_t RandomLength = 8;

std::wstring temporaryName(const std::wstring& folder) {
    thread_local std::mt19937_64 random(std::random_device{}() ^ ::GetCurrentProcessId());
    static constexpr wchar_t Letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring name =
        folder + L"\\" + TemporaryPrefix + std::to_wstring(::GetCurrentProcessId()) + L"-";
    for (std::size_t i = 0; i < RandomLength; ++i) name += Letters[random() % (sizeof Letters / sizeof *Letters - 1)];
    return name + L".tmp";
}

// The writer's process id when `name` is a temporary name of ours, else 0.
long temporaryNameWriter(const std::wstring& name) {
    const std::wstring prefix = TemporaryPrefix;
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    const std::size_t dash = name.find(L'-', prefix.size());
    if (dash == std::wstring::npos || dash == prefix.size() ||
        name.size() != dash + 1 + RandomLength + 4 || name.compare(name.size() - 4, 4, L".tmp") != 0)
        return 0;
    const std::wstring digits = name.substr(prefix.size(), dash - prefix.size());
    if (digits.find_first_not_of(L"0123456789") != std::wstring::npos || digits.size() > 9) return 0;
    return std::stol(digits);
}

// Removes the temporary files that writers left in `folder` when they died.
void removeDeadWritersLeftovers(const std::wstring& folder) {
    WIN32_FIND_DATAW item;
    HANDLE search = ::FindFirstFileW((folder + L"\\.quillmere-*.tmp").c_str(), &item);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const long writer = temporaryNameWriter(item.cFileName);
        if (writer == 0 || writer == static_cast<long>(::GetCurrentProcessId()) ||
            ProcessRunning(writer, 0) || (item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        ::DeleteFileW((folder + L"\\" + item.cFileName).c_str());
    } while (::FindNextFileW(search, &item));
    ::FindClose(search);
}

// The new content's file, hidden, in the target's folder. While it is written no other program
// may open or delete it; it is removed on failure.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::wstring folder) : folder_(std::move(folder)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() { discard(); }

    // False, the error kept for GetLastError, where none can be made.
    bool create() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::wstring name = temporaryName(folder_);
            HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                name_ = std::move(name);
                fd_ = std::make_unique<Descriptor>(Handle(file).toDescriptor());
                return true;
            }
            if (::GetLastError() != ERROR_FILE_EXISTS) return false;
        }
        return false;
    }

    int descriptor() const { return fd_->get(); }
    HANDLE handle() const { return fd_->handle(); }
    const std::wstring& name() const { return name_; }

    // Writes, flushes to disk and closes the file; its identity as written.
    FileIdentity fill(const FileWriter& write) {
        writeThrough(fd_->get(), write);
        orThrow(::FlushFileBuffers(fd_->handle()));
        FileIdentity written = identityOf(fd_->handle());
        fd_->close();
        fd_.reset();
        return written;
    }

    // The name is now the target's.
    void renamed() { name_.clear(); }

    void discard() {
        fd_.reset();
        if (!name_.empty()) {
            ::SetFileAttributesW(name_.c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileW(name_.c_str());
        }
        name_.clear();
    }

  private:
    std::wstring folder_;
    std::wstring name_;
    std::unique_ptr<Descriptor> fd_;
};

// Gives a replacement the target's name, through a move that reaches the disk before it returns.
void moveOver(TemporaryFile& temporary, const std::wstring& target) {
    ::SetFileAttributesW(temporary.name().c_str(), FILE_ATTRIBUTE_NORMAL);
    orThrow(::MoveFileExW(temporary.name().c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    temporary.renamed();
}

std::optional<FileIdentity> identityAt(const std::wstring& name) {
    Handle file(::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) return std::nullopt;
    return identityOf(file.get());
}

FileIdentity createFile(const std::wstring& target, const FileWriter& write, ReplaceCheck* check) {
    const std::wstring folder = parentFolder(target);
    removeDeadWritersLeftovers(folder);
    TemporaryFile temporary(folder);
    if (!temporary.create()) throw lastError();
    FileIdentity written = temporary.fill(write);
    confirmReplace(Utf8Of(target), check);
    moveOver(temporary, target);
    return written;
}

// For a file that cannot be replaced (another program holds it open without letting it be
// deleted, a folder that takes no new file): the file keeps its identity, its whole new content
// kept in the recovery folder first; the room is taken before the old content is touched.
FileIdentity writeInPlace(const std::string& path, const std::wstring& target, std::uint64_t size,
                          const FileWriter& write, ReplaceCheck* check) {
    Handle file = openRegularFile(target, GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE);
    FileIdentity before = identityOf(file.get());
    WholeCopy copy(path, before, size, write);
    confirmReplace(Utf8Of(target), check);
    const std::optional<FileIdentity> named = identityAt(target);
    if (check != nullptr && named &&
        (named->device != before.device || named->inode != before.inode)) {
        // Another file took the name meanwhile, and the user chose to replace it: that one.
        file = openRegularFile(target, GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE);
        before = identityOf(file.get());
    }
    if (size > before.size) {
        try {
            setSize(file.get(), size);
        } catch (const InOutError&) {
            setSize(file.get(), before.size);
            throw;
        }
        rewind(file.get());
    }
    Descriptor fd(file.toDescriptor());
    try {
        writeThrough(fd.get(), write);
        setSize(fd.handle(), size);
        orThrow(::FlushFileBuffers(fd.handle()));
        FileIdentity written = identityOf(fd.handle());
        fd.close();
        return written;
    } catch (const InOutError& error) {
        copy.keep();
        throw error.WithNote("the whole new content is kept in " + copy.path());
    }
}

// ReplaceFileW keeps the target's security, attributes and streams. Where it cannot (the file is
// open elsewhere without delete sharing, a folder that takes no new file) the file is written in
// place.
FileIdentity replaceFile(const std::string& path, const std::wstring& target, std::uint64_t size,
                         const FileWriter& write, ReplaceCheck* check) {
    // A file held open without delete sharing cannot be replaced: found before anything is
    // written (wine's ReplaceFileW, failing, leaves a file of its own in the folder).
    {
        Handle probe(::CreateFileW(target.c_str(), DELETE, ShareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe.valid() && (::GetLastError() == ERROR_SHARING_VIOLATION ||
                               ::GetLastError() == ERROR_ACCESS_DENIED))
            return writeInPlace(path, target, size, write, check);
    }
    const std::wstring folder = parentFolder(target);
    removeDeadWritersLeftovers(folder);
    TemporaryFile temporary(folder);
    if (!temporary.create()) return writeInPlace(path, target, size, write, check);
    FileIdentity written = temporary.fill(write);
    ::SetFileAttributesW(temporary.name().c_str(), FILE_ATTRIBUTE_NORMAL);
    confirmReplace(Utf8Of(target), check);
    if (::ReplaceFileW(target.c_str(), temporary.name().c_str(), nullptr,
                       REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        temporary.renamed();
        return written;
    }
    const DWORD error = ::GetLastError();
    temporary.discard();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
        error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
        error == ERROR_LOCK_VIOLATION)
        return writeInPlace(path, target, size, write, check);
    ::SetLastError(error);
    throw lastError();
}

}  // namespace

// Straight to the handle: the C runtime's descriptors would translate line ends in text mode.
void FileSink::writeAll(std::string_view bytes) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
    if (handle == INVALID_HANDLE_VALUE) throw InOutError(6);
    while (!bytes.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        orThrow(::WriteFile(handle, bytes.data(), piece, &written, nullptr));
        bytes.remove_prefix(written);
    }
}

void ReadFileInChunks(const std::string& path, const ChunkConsumer& consume) {
    Handle file = openRegularFile(fullName(path), GENERIC_READ, ShareAll);
    Descriptor fd(file.toDescriptor());
    ReadDescriptorInChunks(fd.get(), consume);
}

// A pipe whose writer has finished ends with "broken pipe": that is its end, not an error.
void ReadDescriptorInChunks(int fd, const ChunkConsumer& consume) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) throw InOutError(6);
    std::unique_ptr<char[]> chunk(new char[ReadChunkSize]);
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(handle, chunk.get(), ReadChunkSize, &got, nullptr)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;
            throw lastError();
        }
        if (got == 0 || !consume(std::string_view(chunk.get(), got))) break;
    }
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    try {
        return identityAt(fullName(path));
    } catch (const InOutError&) {
        return std::nullopt;
    }
}

FileIdentity WriteFileChecked(const std::string& path, std::uint64_t size, const FileWriter& write,
                              ReplaceCheck* check) {
    const std::wstring target = fullName(path);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (::GetLastError() != ERROR_FILE_NOT_FOUND) throw lastErrorOn(target);
        return createFile(target, write, check);
    }
    // A folder, and a file with the read-only attribute, are not saved over.
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
        throw InOutError(AccessDenied);
    return replaceFile(path, target, size, write, check);
}

void ReplaceByRename(const std::string& path, const FileWriter& write) {
    createFile(fullName(path), write, nullptr);
}

void WriteDescriptor(int fd, const FileWriter& write) { writeThrough(fd, write); }

void UseUnnamedTemporaryFiles(bool) {}

}  // namespace Quillmere
