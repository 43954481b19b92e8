// The recovery folder on Windows: %LOCALAPPDATA%\Quillmere\recovery, with the same copies and
// records as on Linux; a writer is known by its process id and the time its process started.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <sstream>

#include "rtl/Errors.h"
#include "rtl/RecoveryStore.h"
#include "rtl/WindowsNames.h"

namespace Quillmere {

namespace {

constexpr const char* CopySuffix = ".tng";
constexpr const char* RecordSuffix = ".record";
constexpr const char* RecordHeading = "Quillmere recovery record";

std::wstring environment(const wchar_t* name) {
    const DWORD length = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (length == 0) return {};
    std::wstring value(length, L'\0');
    value.resize(::GetEnvironmentVariableW(name, value.data(), length));
    return value;
}

// The folder's path, made or not.
std::wstring folderPath() {
    std::wstring base = environment(L"LOCALAPPDATA");
    if (base.empty()) base = environment(L"TEMP");
    return base + L"\\Quillmere\\recovery";
}

std::wstring inFolder(const std::string& name) { return folderPath() + L"\\" + WideOf(name); }

void makeFolders(const std::wstring& path) {
    for (std::size_t slash = path.find(L'\\', 3);; slash = path.find(L'\\', slash + 1)) {
        const std::wstring part = path.substr(0, slash);
        if (!::CreateDirectoryW(part.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            throw InOutError(static_cast<int>(::GetLastError()));
        if (slash == std::wstring::npos) return;
    }
}

// A path on one line: '%', blanks and control bytes as %XX.
std::string escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c <= ' ' || c == '%' || c == 0x7f) {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string recordText(const RecoveryRecord& record) {
    std::ostringstream out;
    const FileIdentity& id = record.identity;
    out << RecordHeading << "\npath " << escaped(record.path) << "\ndevice " << id.device
        << "\ninode " << id.inode << "\nsize " << id.size << "\nmtime " << id.mtimeSeconds << ' '
        << id.mtimeNanoseconds << "\nprogram " << escaped(record.program) << "\npid " << record.pid
        << "\nstart " << record.processStart << "\ntime " << std::time(nullptr) << '\n';
    return out.str();
}

std::optional<RecoveryRecord> parseRecord(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != RecordHeading) return std::nullopt;
    RecoveryRecord record;
    FileIdentity& id = record.identity;
    bool hasPath = false, hasPid = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key, value;
        fields >> key;
        if (key == "path" && fields >> value) {
            record.path = unescaped(value);
            hasPath = !record.path.empty();
        } else if (key == "device") {
            fields >> id.device;
        } else if (key == "inode") {
            fields >> id.inode;
        } else if (key == "size") {
            fields >> id.size;
        } else if (key == "mtime") {
            fields >> id.mtimeSeconds >> id.mtimeNanoseconds;
        } else if (key == "program" && fields >> value) {
            record.program = unescaped(value);
        } else if (key == "pid") {
            hasPid = static_cast<bool>(fields >> record.pid);
        } else if (key == "start") {
            fields >> record.processStart;
        }
    }
    if (!hasPath || !hasPid) return std::nullopt;
    return record;
}

// A record is small: one read of at most 64 KiB.
std::string readRecord(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text(1 << 16, '\0');
    DWORD got = 0;
    if (!::ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr)) got = 0;
    ::CloseHandle(file);
    text.resize(got);
    return text;
}

void writeRecord(const std::string& folder, const std::string& stem, const RecoveryRecord& record) {
    const std::string text = recordText(record);
    ReplaceByRename(folder + "\\" + stem + RecordSuffix, [&](FileSink& sink) { sink.write(text); });
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string programName() {
    std::wstring name(MAX_PATH, L'\0');
    name.resize(::GetModuleFileNameW(nullptr, name.data(), MAX_PATH));
    std::string program = Utf8Of(name.substr(name.find_last_of(L"\\/") + 1));
    if (endsWith(program, ".exe")) program.resize(program.size() - 4);
    return program;
}

std::uint64_t creationTime(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

}  // namespace

std::string RecoveryFolder() {
    const std::wstring folder = folderPath();
    makeFolders(folder);
    return Utf8Of(folder);
}

std::string RecoveryCopyPath(const std::string& stem) {
    return RecoveryFolder() + "\\" + stem + CopySuffix;
}

std::string NewRecoveryStem() {
    thread_local std::mt19937_64 random(std::random_device{}() ^ ::GetCurrentProcessId());
    char stem[64];
    std::snprintf(stem, sizeof stem, "%lu-%08llx", ::GetCurrentProcessId(),
                  static_cast<unsigned long long>(random() & 0xffffffffu));
    return stem;
}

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

RecoveryRecord OwnRecord(const std::string& path, const FileIdentity& identity) {
    RecoveryRecord record;
    record.path = path;
    record.identity = identity;
    record.program = programName();
    record.pid = static_cast<long>(::GetCurrentProcessId());
    record.processStart = ProcessStart(record.pid);
    return record;
}

std::string WriteRecoveryCopy(const std::string& stem, const RecoveryRecord& record,
                              std::uint64_t /*size*/, const FileWriter& write) {
    const std::string folder = RecoveryFolder();
    writeRecord(folder, stem, record);
    const std::string copy = folder + "\\" + stem + CopySuffix;
    ReplaceByRename(copy, write);
    return copy;
}

void WriteRecoveryRecord(const std::string& stem, const RecoveryRecord& record) {
    writeRecord(RecoveryFolder(), stem, record);
}

// The new record first, then the copy under its new name, then the old record: a kill at any
// step leaves the copy with a record.
bool TakeOverRecoveryCopy(const std::string& from, const std::string& to,
                          const RecoveryRecord& record) {
    writeRecord(RecoveryFolder(), to, record);
    if (!::MoveFileExW(inFolder(from + CopySuffix).c_str(), inFolder(to + CopySuffix).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(inFolder(to + RecordSuffix).c_str());
        return false;
    }
    ::DeleteFileW(inFolder(from + RecordSuffix).c_str());
    return true;
}

void RemoveRecoveryCopy(const std::string& stem) noexcept {
    try {
        ::DeleteFileW(inFolder(stem + CopySuffix).c_str());
        ::DeleteFileW(inFolder(stem + RecordSuffix).c_str());
    } catch (...) {
    }
}

std::vector<RecoveryCopy> ListRecoveryCopies() {
    const std::wstring folder = folderPath();
    std::vector<RecoveryCopy> copies;
    WIN32_FIND_DATAW item;
    HANDLE search = ::FindFirstFileW((folder + L"\\*.record").c_str(), &item);
    if (search == INVALID_HANDLE_VALUE) return copies;
    do {
        const std::string name = Utf8Of(item.cFileName);
        if (name[0] == '.' || !endsWith(name, RecordSuffix)) continue;
        const std::string stem = name.substr(0, name.size() - std::string(RecordSuffix).size());
        std::optional<RecoveryRecord> record = parseRecord(readRecord(folder + L"\\" + item.cFileName));
        if (!record) continue;
        RecoveryCopy copy;
        copy.stem = stem;
        copy.copyPath = Utf8Of(folder) + "\\" + stem + CopySuffix;
        copy.record = *record;
        copy.writerRunning = ProcessRunning(record->pid, record->processStart);
        WIN32_FILE_ATTRIBUTE_DATA info{};
        if (!::GetFileAttributesExW(WideOf(copy.copyPath).c_str(), GetFileExInfoStandard, &info)) {
            if (!copy.writerRunning) ::DeleteFileW((folder + L"\\" + item.cFileName).c_str());
            continue;
        }
        constexpr std::int64_t From1601To1970 = 116444736000000000;
        const std::int64_t written =
            static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                      info.ftLastWriteTime.dwLowDateTime);
        copy.writtenAt = (written - From1601To1970) / 10000000;
        copies.push_back(std::move(copy));
    } while (::FindNextFileW(search, &item));
    ::FindClose(search);
    std::sort(copies.begin(), copies.end(), [](const RecoveryCopy& a, const RecoveryCopy& b) {
        return a.writtenAt > b.writtenAt;
    });
    return copies;
}

// Process ids are reused: the process must also have started when the record says.
bool ProcessRunning(long pid, std::uint64_t processStart) {
    if (pid <= 0) return false;
    HANDLE process =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;  // another user's
    DWORD exitCode = 0;
    const bool running = ::GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
    const std::uint64_t start = creationTime(process);
    ::CloseHandle(process);
    return running && (processStart == 0 || start == 0 || start == processStart);
}

std::uint64_t ProcessStart(long pid) {
    HANDLE process =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return 0;
    const std::uint64_t start = creationTime(process);
    ::CloseHandle(process);
    return start;
}

}  // namespace Quillmere
