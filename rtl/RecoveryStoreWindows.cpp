// The recovery folder on Windows: %LOCALAPPDATA%\Quillmere\recovery. Its files are opened without
// following reparse points (links, junctions) and only when they are files on a disk; a writer is
// known by its process id, the time its process started and its program file (volume and file
// index of its image).
//
// The folder counts as private when it is a folder (not a reparse point) owned by the user, or by
// the owner the user's token gives new objects (the Administrators group for an elevated user).
// Its access list is not checked: made with none of its own, it inherits that of %LOCALAPPDATA%,
// which lets in only the user, SYSTEM and the administrators.
#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <memory>

#include "rtl/Errors.h"
#include "rtl/RecoveryFolderFiles.h"
#include "rtl/RecoveryStore.h"
#include "rtl/WindowsNames.h"

namespace Quillmere {

namespace {

constexpr int AccessDenied = ERROR_ACCESS_DENIED;
constexpr int NotFound = ERROR_FILE_NOT_FOUND;

InOutError lastError() {
    const DWORD code = ::GetLastError();
    return InOutError(code == ERROR_PATH_NOT_FOUND ? NotFound : static_cast<int>(code));
}

std::wstring environment(const wchar_t* name) {
    const DWORD length = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (length == 0) return {};
    std::wstring value(length, L'\0');
    value.resize(::GetEnvironmentVariableW(name, value.data(), length));
    return value;
}

std::wstring temporaryBase() {
    std::wstring base(MAX_PATH + 1, L'\0');
    base.resize(::GetTempPathW(static_cast<DWORD>(base.size()), base.data()));
    while (!base.empty() && (base.back() == L'\\' || base.back() == L'/')) base.pop_back();
    return base;
}

struct HandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

Handle opened(HANDLE handle) { return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle); }

// A file of the folder, never through a reparse point; only a file on a disk, not a folder.
Handle openFolderFile(const std::string& path, DWORD access, DWORD share) {
    Handle file =
        opened(::CreateFileW(WideOf(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) throw lastError();
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file.get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        throw InOutError(AccessDenied);
    return file;
}

// A C runtime descriptor owning the handle from now on (for FileSink, and as the journal's).
int descriptorOf(Handle file) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_BINARY);
    if (fd < 0) throw InOutError(ERROR_TOO_MANY_OPEN_FILES);
    file.release();
    return fd;
}

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Whether the security identifier `owner` is the user's, or what the user's token makes owner.
bool ownedByUser(PSID owner) {
    HANDLE rawToken = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &rawToken)) return false;
    const Handle token(rawToken);
    for (TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
        DWORD size = 0;
        ::GetTokenInformation(token.get(), kind, nullptr, 0, &size);
        std::unique_ptr<char[]> data(new char[size]);
        if (!::GetTokenInformation(token.get(), kind, data.get(), size, &size)) continue;
        const PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(data.get())->User.Sid
                                           : reinterpret_cast<TOKEN_OWNER*>(data.get())->Owner;
        if (::EqualSid(owner, sid)) return true;
    }
    return false;
}

std::int64_t unixSeconds(const FILETIME& time) {
    constexpr std::int64_t From1601To1970 = 116444736000000000;
    const auto tenths =
        static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
    return (tenths - From1601To1970) / 10000000;
}

std::uint64_t creationTime(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

}  // namespace

namespace RecoveryFiles {

std::string FolderPath() {
    std::wstring base = environment(L"LOCALAPPDATA");
    if (base.empty()) base = temporaryBase();
    return Utf8Of(base + L"\\Quillmere\\recovery");
}

std::string TemporaryFolderPath() { return Utf8Of(temporaryBase() + L"\\Quillmere-recovery"); }

std::string InFolder(const std::string& folder, const std::string& name) {
    return folder + "\\" + name;
}

// The folders on the way are made where they can be; the last one must be there in the end.
void MakeFolders(const std::string& path) {
    const std::wstring wide = WideOf(path);
    for (std::size_t slash = wide.find(L'\\', 3); slash != std::wstring::npos;
         slash = wide.find(L'\\', slash + 1))
        ::CreateDirectoryW(wide.substr(0, slash).c_str(), nullptr);
    if (!::CreateDirectoryW(wide.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        throw lastError();
}

bool IsPrivateFolder(const std::string& path) {
    std::wstring wide;
    try {
        wide = WideOf(path);
    } catch (const InOutError&) {
        return false;
    }
    const Handle folder = opened(::CreateFileW(
        wide.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!folder) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(folder.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return false;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR security = nullptr;
    if (::GetSecurityInfo(folder.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                          nullptr, nullptr, &security) != ERROR_SUCCESS)
        return false;
    const bool own = owner != nullptr && ownedByUser(owner);
    ::LocalFree(security);
    return own;
}

// The temporary file is "PATH.part", flushed to the disk before its move over PATH, which
// reaches the disk before it returns. A reader of PATH may hold it a moment: the move is tried
// again a few times.
int WritePrivateFile(const std::string& path, const FileWriter& write, bool keepOpen) {
    const std::wstring target = WideOf(path);
    const std::wstring part = target + L".part";
    ::DeleteFileW(part.c_str());  // a leftover of a killed writer of the same stem
    Handle file = opened(::CreateFileW(part.c_str(), GENERIC_WRITE | DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw lastError();
    const int fd = descriptorOf(std::move(file));
    try {
        FileSink sink(fd);
        write(sink);
        sink.flush();
        if (!::FlushFileBuffers(handleOf(fd))) throw lastError();
        for (int attempt = 0;; ++attempt) {
            if (::MoveFileExW(part.c_str(), target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                break;
            const DWORD error = ::GetLastError();
            if (attempt == 4 || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION))
                throw lastError();
            ::Sleep(10);
        }
    } catch (...) {
        _close(fd);
        ::DeleteFileW(part.c_str());
        throw;
    }
    if (keepOpen) return fd;  // at its end, where the appends go
    _close(fd);
    return -1;
}

std::string ReadBounded(const std::string& path, std::uint64_t limit, bool start) {
    const Handle file =
        openFolderFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) throw lastError();
    const auto bytesThere = static_cast<std::uint64_t>(size.QuadPart);
    if (bytesThere > limit && !start) throw InOutError(ERROR_FILE_TOO_LARGE);
    std::string bytes(static_cast<std::size_t>(std::min(bytesThere, limit)), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD piece =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(file.get(), bytes.data() + done, piece, &got, nullptr)) throw lastError();
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

// GetFileAttributesExW tells of a reparse point itself, never of what it leads to.
std::optional<std::int64_t> ModificationTime(const std::string& path, bool regularOnly) {
    WIN32_FILE_ATTRIBUTE_DATA info{};
    try {
        if (!::GetFileAttributesExW(WideOf(path).c_str(), GetFileExInfoStandard, &info))
            return std::nullopt;
    } catch (const InOutError&) {
        return std::nullopt;
    }
    constexpr DWORD NotRegular =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    if (regularOnly && (info.dwFileAttributes & NotRegular) != 0) return std::nullopt;
    return unixSeconds(info.ftLastWriteTime);
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW item;
    HANDLE search = ::FindFirstFileW((WideOf(folder) + L"\\*").c_str(), &item);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = item.cFileName;
        if (name == L"." || name == L"..") continue;
        try {
            names.push_back(Utf8Of(name));
        } catch (const InOutError&) {  // not a name of ours
        }
    } while (::FindNextFileW(search, &item));
    ::FindClose(search);
    return names;
}

bool Rename(const std::string& from, const std::string& to) noexcept {
    try {
        return ::MoveFileExW(WideOf(from).c_str(), WideOf(to).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    } catch (...) {
        return false;
    }
}

void Remove(const std::string& path) noexcept {
    try {
        ::DeleteFileW(WideOf(path).c_str());
    } catch (...) {
    }
}

std::string OwnProgramName() {
    std::wstring name(MAX_PATH, L'\0');
    name.resize(::GetModuleFileNameW(nullptr, name.data(), MAX_PATH));
    std::string program = Utf8Of(name.substr(name.find_last_of(L"\\/") + 1));
    if (program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0)
        program.resize(program.size() - 4);
    return program;
}

}  // namespace RecoveryFiles

std::string RecoveryPathOf(const std::string& path) {
    try {
        const std::wstring wide = WideOf(path);
        std::wstring full(::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
        if (full.empty()) return path;
        full.resize(::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(),
                                       nullptr));
        return Utf8Of(full);
    } catch (const InOutError&) {
        return path;
    }
}

void AppendRecoveryJournal(int journal, std::string_view bytes) {
    FileSink sink(journal);
    sink.write(bytes);
    sink.flush();
    if (!::FlushFileBuffers(handleOf(journal))) throw lastError();
}

void CloseRecoveryJournal(int journal) noexcept {
    if (journal >= 0) _close(journal);
}

int ReopenRecoveryJournal(const std::string& stem, std::uint64_t length) noexcept {
    try {
        const std::string path =
            RecoveryFiles::InFolder(RecoveryFiles::FolderPath(), stem + ".journal");
        Handle file =
            openFolderFile(path, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE);
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(length);
        if (!::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) ||
            !::SetEndOfFile(file.get()))
            return -1;
        return descriptorOf(std::move(file));
    } catch (...) {
        return -1;
    }
}

// Process ids are reused: the process must also have started when the record says.
bool ProcessRunning(long pid, std::uint64_t processStart) {
    if (pid <= 0) return false;
    const Handle process =
        opened(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
    if (!process) return ::GetLastError() == ERROR_ACCESS_DENIED;  // another user's
    DWORD exitCode = 0;
    const bool running = ::GetExitCodeProcess(process.get(), &exitCode) && exitCode == STILL_ACTIVE;
    const std::uint64_t start = creationTime(process.get());
    return running && (processStart == 0 || start == 0 || start == processStart);
}

std::uint64_t ProcessStart(long pid) {
    const Handle process =
        opened(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
    return process ? creationTime(process.get()) : 0;
}

// The process's image file, by its full name, as the volume's serial number and the file's index.
std::optional<FileIdentity> ExecutableOf(long pid) {
    const Handle process =
        opened(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
    if (!process) return std::nullopt;
    std::wstring name(32768, L'\0');
    DWORD length = static_cast<DWORD>(name.size());
    if (!::QueryFullProcessImageNameW(process.get(), 0, name.data(), &length)) return std::nullopt;
    name.resize(length);
    const Handle image = opened(::CreateFileW(
        name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!image || !::GetFileInformationByHandle(image.get(), &info)) return std::nullopt;
    FileIdentity program;
    program.device = info.dwVolumeSerialNumber;
    program.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return program;
}

}  // namespace Quillmere
