#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rtl/Errors.h"
#include "rtl/Pages.h"
#include "rtl/System.h"
#include "rtl/WindowsNames.h"

namespace Quillmere {

std::wstring WideOf(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0) throw InOutError(3);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8Of(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// The C runtime's argv is in the ANSI code page, which cannot hold every name: the wide command
// line is read instead.
std::vector<std::string> ProgramArguments(int, char**) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide != nullptr && i < count; ++i) arguments.push_back(Utf8Of(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

// Windows has no SIGPIPE: a write to a closed pipe fails by itself.
void PrepareStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

// A write to a pipe whose reader has gone: the C runtime may say EINVAL, the system says so
// (ERROR_NO_DATA; wine's ERROR_PIPE_NOT_CONNECTED).
int StandardStreamErrorCode(int errnoValue) {
    const DWORD code = ::GetLastError();
    const bool closedPipe =
        code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE || code == ERROR_PIPE_NOT_CONNECTED;
    return closedPipe ? EPIPE : errnoValue;
}

long CurrentProcessId() { return static_cast<long>(::GetCurrentProcessId()); }

std::tm LocalTime(std::time_t time) {
    // The C runtime keeps localtime's result per thread.
    const std::tm* local = std::localtime(&time);
    return local != nullptr ? *local : std::tm{};
}

void SetUpHeap(bool) {}

namespace Pages {

// 16 GiB of address space for each room: plentiful in 64 bits, and more than the groups of one
// thing could fill.
std::size_t FirstReservation() { return std::size_t{1} << 34; }

// Windows gives huge pages only to those with the privilege to lock pages: a reservation needs
// no alignment, and pages are committed, not placed.
char* Reserve(std::size_t size) {
    return static_cast<char*>(VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS));
}

bool Map(char* at, std::size_t size, bool) {
    return VirtualAlloc(at, size, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void Release(char* reservation, std::size_t) { VirtualFree(reservation, 0, MEM_RELEASE); }

}  // namespace Pages

bool DisplayAlwaysThere() { return true; }

// Without memmem: each place of the needle's first byte, found by memchr, is compared whole.
const char* FindBytes(const char* haystack, std::size_t haystackSize, const char* needle,
                      std::size_t needleSize) {
    if (needleSize == 0) return haystack;
    if (needleSize > haystackSize) return nullptr;
    const char* last = haystack + (haystackSize - needleSize);
    for (const char* at = haystack; at <= last; ++at) {
        at = static_cast<const char*>(std::memchr(at, needle[0], last - at + 1));
        if (at == nullptr) return nullptr;
        if (std::memcmp(at + 1, needle + 1, needleSize - 1) == 0) return at;
    }
    return nullptr;
}

std::size_t RootLength(const std::string& name) {
    const bool drive = name.size() >= 2 && name[1] == ':' &&
                       ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return drive ? 2 : 0;
}

std::filesystem::path PathOf(const std::string& name) {
    try {
        return std::filesystem::path(WideOf(name));
    } catch (const InOutError&) {
        return std::filesystem::path(name);
    }
}

std::string NameOf(const std::filesystem::path& path) { return Utf8Of(path.native()); }

}  // namespace Quillmere
