// The recovery folder on Linux: $XDG_STATE_HOME/quillmere, its files opened without following
// links, the writer's process read from /proc.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "rtl/Errors.h"
#include "rtl/RecoveryFolderFiles.h"
#include "rtl/RecoveryStore.h"

namespace Quillmere {

namespace RecoveryFiles {

namespace {

std::string stateHome() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return state;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = ::getpwuid(::geteuid());
        home = user != nullptr ? user->pw_dir : "/tmp";
    }
    return std::string(home) + "/.local/state";
}

// A folder's file (a copy, a journal, a record) opened for reading: never through a link, never
// waiting on a FIFO or a device, and only when it is a regular file; -1 with errno otherwise.
int openFolderFile(const std::string& path, struct stat& info) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

}  // namespace

std::string FolderPath() { return stateHome() + "/quillmere"; }

// $TMPDIR/quillmere-UID.
std::string TemporaryFolderPath() {
    const char* temporary = std::getenv("TMPDIR");
    const std::string base = temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp";
    return base + "/quillmere-" + std::to_string(::geteuid());
}

std::string InFolder(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

void MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) throw InOutError::fromErrno(errno);
        if (slash == std::string::npos) return;
    }
}

// The user's own folder (not a link), which no one else may write to, as ssh wants ~/.ssh.
bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 022) == 0;
}

// Every file is 0600; the temporary file is "PATH.part".
int WritePrivateFile(const std::string& path, const FileWriter& write, bool keepOpen) {
    const std::string part = path + ".part";
    ::unlink(part.c_str());  // a leftover of a killed writer of the same stem
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw InOutError::fromErrno(errno);
    try {
        FileSink sink(fd);
        write(sink);
        sink.flush();
        if (::fdatasync(fd) != 0) throw InOutError::fromErrno(errno);
        if (::rename(part.c_str(), path.c_str()) != 0) throw InOutError::fromErrno(errno);
        if (keepOpen && ::fcntl(fd, F_SETFL, O_APPEND) != 0) throw InOutError::fromErrno(errno);
    } catch (...) {
        ::close(fd);
        ::unlink(part.c_str());
        throw;
    }
    if (keepOpen) return fd;
    ::close(fd);
    return -1;
}

std::string ReadBounded(const std::string& path, std::uint64_t limit, bool start) {
    struct stat info {};
    const int fd = openFolderFile(path, info);
    if (fd < 0) throw InOutError::fromErrno(errno == ELOOP ? EACCES : errno);
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > limit && !start) {
        ::close(fd);
        throw InOutError::fromErrno(EFBIG);
    }
    std::string bytes;
    try {
        bytes.resize(static_cast<std::size_t>(std::min(size, limit)));
    } catch (...) {
        ::close(fd);
        throw;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    ::close(fd);
    return bytes;
}

std::optional<std::int64_t> ModificationTime(const std::string& path, bool regularOnly) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || (regularOnly && !S_ISREG(info.st_mode)))
        return std::nullopt;
    return info.st_mtim.tv_sec;
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* items = ::opendir(folder.c_str());
    if (items == nullptr) return names;
    while (const dirent* item = ::readdir(items)) {
        const std::string name = item->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(items);
    return names;
}

bool Rename(const std::string& from, const std::string& to) noexcept {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

void Remove(const std::string& path) noexcept { ::unlink(path.c_str()); }

// The program file's name, whatever name the program was started by (a link `qm`).
std::string OwnProgramName() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(program_invocation_short_name) : program.filename().string();
}

}  // namespace RecoveryFiles

std::string RecoveryPathOf(const std::string& path) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

void AppendRecoveryJournal(int journal, std::string_view bytes) {
    FileSink sink(journal);
    sink.write(bytes);
    sink.flush();
    if (::fdatasync(journal) != 0) throw InOutError::fromErrno(errno);
}

void CloseRecoveryJournal(int journal) noexcept {
    if (journal >= 0) ::close(journal);
}

int ReopenRecoveryJournal(const std::string& stem, std::uint64_t length) noexcept {
    const std::string path = RecoveryFiles::FolderPath() + "/" + stem + ".journal";
    const int journal = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (journal < 0) return -1;
    struct stat info {};
    if (::fstat(journal, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::ftruncate(journal, static_cast<off_t>(length)) != 0) {
        ::close(journal);
        return -1;
    }
    return journal;
}

namespace {

std::string readSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The fields of /proc/PID/stat after the name in brackets (which may hold blanks), starting at
// field 3, the state; empty when the process is gone.
std::string statusAfterName(long pid) {
    const std::string stat = readSmallFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return {};
    return stat.substr(nameEnd + 1);
}

// Field 22 of the status, when the process started; 0 when unknown.
std::uint64_t startIn(const std::string& status) {
    std::istringstream fields(status);
    std::string field;
    for (int i = 3; i < 22; ++i) fields >> field;
    std::uint64_t start = 0;
    fields >> start;
    return start;
}

}  // namespace

bool ProcessRunning(long pid, std::uint64_t processStart) {
    if (pid <= 0) return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    // An ended process that its parent has not yet waited for still answers kill.
    const std::string status = statusAfterName(pid);
    if (status.size() > 1 && (status[1] == 'Z' || status[1] == 'X')) return false;
    if (processStart == 0) return true;
    const std::uint64_t start = startIn(status);
    return start == 0 || start == processStart;
}

std::uint64_t ProcessStart(long pid) { return startIn(statusAfterName(pid)); }

std::optional<FileIdentity> ExecutableOf(long pid) {
    struct stat info {};
    if (::stat(("/proc/" + std::to_string(pid) + "/exe").c_str(), &info) != 0) return std::nullopt;
    FileIdentity program;
    program.device = static_cast<std::uint64_t>(info.st_dev);
    program.inode = static_cast<std::uint64_t>(info.st_ino);
    return program;
}

}  // namespace Quillmere
