#include "rtl/RecoveryStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "rtl/Errors.h"

namespace Quillmere {

namespace {

constexpr const char* CopySuffix = ".tng";
constexpr const char* RecordSuffix = ".record";
constexpr const char* JournalSuffix = ".journal";
constexpr const char* PartSuffix = ".part";  // a file of the folder being written
constexpr const char* RecordHeading = "Quillmere recovery record";
// A record is a few lines; anything larger is not one.
constexpr std::uint64_t RecordLimit = 4096;
// Unreadable records, and their copies, are kept this long for the user to look at.
constexpr std::int64_t UnreadableKeptSeconds = 7 * 24 * 3600;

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

// The folder's path, made or not.
std::string folderPath() { return stateHome() + "/quillmere"; }

// The folder of whole copies when the state folder cannot be used: $TMPDIR/quillmere-UID.
std::string temporaryFolderPath() {
    const char* temporary = std::getenv("TMPDIR");
    const std::string base = temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp";
    return base + "/quillmere-" + std::to_string(::geteuid());
}

void makeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) throw InOutError::fromErrno(errno);
        if (slash == std::string::npos) return;
    }
}

// The user's own folder (not a link), which no one else may write to, as ssh wants ~/.ssh.
bool isPrivateFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 022) == 0;
}

std::string privateFolder(const std::string& path) {
    makeFolders(path);
    if (!isPrivateFolder(path))
        throw InOutError(5).WithNote("the recovery folder " + path +
                                     " belongs to another user or others may write to it");
    return path;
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

// Reads the regular file `path` whole when it holds at most `limit` bytes (its start, up to
// `limit` bytes, when `start`); nothing otherwise.
std::optional<std::string> readBounded(const std::string& path, std::uint64_t limit,
                                       bool start = false) {
    struct stat info {};
    const int fd = openFolderFile(path, info);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size <= limit || start) {
        bytes.emplace(static_cast<std::size_t>(std::min(size, limit)), '\0');
        std::size_t done = 0;
        while (done < bytes->size()) {
            const ssize_t got = ::read(fd, bytes->data() + done, bytes->size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        bytes->resize(done);
    }
    ::close(fd);
    if (!bytes) errno = EFBIG;
    return bytes;
}

// Writes `path` as a file of the user's alone (0600): a temporary file beside it, flushed and
// renamed over it. Returns the new file open for appending when `keepOpen`, else -1.
int writePrivateFile(const std::string& path, const FileWriter& write, bool keepOpen = false) {
    const std::string part = path + PartSuffix;
    ::unlink(part.c_str());  // a leftover of a killed writer of the same stem
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw InOutError::fromErrno(errno);
    try {
        FileSink sink(fd);
        write(sink);
        sink.flush();
        if (::fdatasync(fd) != 0) throw InOutError::fromErrno(errno);
        if (::rename(part.c_str(), path.c_str()) != 0) throw InOutError::fromErrno(errno);
    } catch (...) {
        ::close(fd);
        ::unlink(part.c_str());
        throw;
    }
    if (keepOpen && ::fcntl(fd, F_SETFL, O_APPEND) == 0) return fd;
    ::close(fd);
    return -1;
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
        << "\nstart " << record.processStart << "\nexecutable " << record.executable.device << ' '
        << record.executable.inode << "\ntime " << std::time(nullptr) << '\n';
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
        std::string key;
        fields >> key;
        if (key == "path") {
            std::string value;
            fields >> value;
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
        } else if (key == "program") {
            std::string value;
            fields >> value;
            record.program = unescaped(value);
        } else if (key == "pid") {
            hasPid = static_cast<bool>(fields >> record.pid);
        } else if (key == "start") {
            fields >> record.processStart;
        } else if (key == "executable") {
            fields >> record.executable.device >> record.executable.inode;
        }
    }
    if (!hasPath || !hasPid) return std::nullopt;
    return record;
}

std::string readSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeRecord(const std::string& folder, const std::string& stem, const RecoveryRecord& record) {
    const std::string text = recordText(record);
    writePrivateFile(folder + "/" + stem + RecordSuffix, [&](FileSink& sink) { sink.write(text); });
}

void removeStem(const std::string& folder, const std::string& stem) noexcept {
    for (const char* suffix : {CopySuffix, JournalSuffix, RecordSuffix}) {
        const std::string path = folder + "/" + stem + suffix;
        ::unlink(path.c_str());
        ::unlink((path + PartSuffix).c_str());
    }
}

// The program file's name, whatever name the program was started by (a link `qm`).
std::string ownProgramName() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(program_invocation_short_name) : program.filename().string();
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string RecoveryFolder() { return privateFolder(folderPath()); }

std::string NewRecoveryStem() {
    thread_local std::mt19937_64 random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    char stem[64];
    std::snprintf(stem, sizeof stem, "%ld-%08llx", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(random() & 0xffffffffu));
    return stem;
}

std::string RecoveryPathOf(const std::string& path) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

RecoveryRecord OwnRecord(const std::string& path, const FileIdentity& identity) {
    RecoveryRecord record;
    record.path = path;
    record.identity = identity;
    record.program = ownProgramName();
    record.pid = static_cast<long>(::getpid());
    record.processStart = ProcessStart(record.pid);
    record.executable = ExecutableOf(record.pid).value_or(FileIdentity{});
    return record;
}

std::string WriteRecoveryCopy(const std::string& stem, const RecoveryRecord& record,
                              std::uint64_t /*size*/, const FileWriter& write) {
    std::string folder;
    try {
        folder = RecoveryFolder();
    } catch (const InOutError&) {
        folder = privateFolder(temporaryFolderPath());
    }
    writeRecord(folder, stem, record);
    const std::string copy = folder + "/" + stem + CopySuffix;
    writePrivateFile(copy, write);
    return copy;
}

int WriteRecoveryJournal(const std::string& stem, const RecoveryRecord& record,
                         std::string_view bytes) {
    const std::string folder = RecoveryFolder();
    writeRecord(folder, stem, record);
    const int journal = writePrivateFile(
        folder + "/" + stem + JournalSuffix, [&](FileSink& sink) { sink.write(bytes); }, true);
    ::unlink((folder + "/" + stem + CopySuffix).c_str());  // the journal holds it all now
    if (journal < 0) throw InOutError::fromErrno(errno);
    return journal;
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
    const std::string path = folderPath() + "/" + stem + JournalSuffix;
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

std::string ReadRecoveryFile(const std::string& path, std::uint64_t limit) {
    std::optional<std::string> bytes = readBounded(path, limit);
    if (!bytes) throw InOutError::fromErrno(errno == ELOOP ? EACCES : errno);
    return std::move(*bytes);
}

std::string ReadRecoveryFileStart(const std::string& path, std::uint64_t size) {
    std::optional<std::string> bytes = readBounded(path, size, true);
    if (!bytes) throw InOutError::fromErrno(errno == ELOOP ? EACCES : errno);
    return std::move(*bytes);
}

void WriteRecoveryRecord(const std::string& stem, const RecoveryRecord& record) {
    writeRecord(RecoveryFolder(), stem, record);
}

// The new record first, then the copy under its new name, then the old record: a kill at any
// step leaves the copy with a record.
bool TakeOverRecoveryCopy(const std::string& from, const std::string& to,
                          const RecoveryRecord& record) {
    const std::string folder = RecoveryFolder();
    writeRecord(folder, to, record);
    bool moved = false;
    for (const char* suffix : {CopySuffix, JournalSuffix})
        moved |= ::rename((folder + "/" + from + suffix).c_str(),
                          (folder + "/" + to + suffix).c_str()) == 0;
    if (!moved) {
        ::unlink((folder + "/" + to + RecordSuffix).c_str());
        return false;
    }
    ::unlink((folder + "/" + from + RecordSuffix).c_str());
    return true;
}

void RemoveRecoveryCopy(const std::string& stem) noexcept {
    removeStem(folderPath(), stem);
    removeStem(temporaryFolderPath(), stem);
}

namespace {

// The regular file `path` (never followed through a link): its modification time.
std::optional<std::int64_t> regularFileTime(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return info.st_mtim.tv_sec;
}

void listFolder(const std::string& folder, std::vector<RecoveryCopy>& copies,
                std::vector<std::string>* unreadable) {
    if (!isPrivateFolder(folder)) return;  // another user could have planted what it holds
    DIR* items = ::opendir(folder.c_str());
    if (items == nullptr) return;
    const std::int64_t now = std::time(nullptr);
    while (const dirent* item = ::readdir(items)) {
        const std::string name = item->d_name;
        if (name[0] == '.' || !endsWith(name, RecordSuffix)) continue;
        const std::string stem = name.substr(0, name.size() - std::string(RecordSuffix).size());
        const std::string recordPath = folder + "/" + name;
        const std::optional<std::string> text = readBounded(recordPath, RecordLimit);
        const std::optional<RecoveryRecord> record = text ? parseRecord(*text) : std::nullopt;
        if (!record) {
            struct stat info {};
            if (::lstat(recordPath.c_str(), &info) == 0 &&
                now - info.st_mtim.tv_sec > UnreadableKeptSeconds)
                removeStem(folder, stem);
            else if (unreadable != nullptr)
                unreadable->push_back(recordPath);
            continue;
        }
        RecoveryCopy copy;
        copy.stem = stem;
        copy.record = *record;
        copy.writerRunning = ProcessRunning(record->pid, record->processStart);
        if (copy.writerRunning &&
            (record->executable.device != 0 || record->executable.inode != 0)) {
            const std::optional<FileIdentity> runs = ExecutableOf(record->pid);
            copy.writerRunning = !runs || (runs->device == record->executable.device &&
                                           runs->inode == record->executable.inode);
        }
        const std::optional<std::int64_t> journalTime =
            regularFileTime(folder + "/" + stem + JournalSuffix);
        const std::optional<std::int64_t> copyTime =
            regularFileTime(folder + "/" + stem + CopySuffix);
        if (!journalTime && !copyTime) {
            if (!copy.writerRunning) ::unlink(recordPath.c_str());
            continue;
        }
        if (journalTime) copy.journalPath = folder + "/" + stem + JournalSuffix;
        if (copyTime) copy.copyPath = folder + "/" + stem + CopySuffix;
        copy.writtenAt = std::max(journalTime.value_or(0), copyTime.value_or(0));
        copies.push_back(std::move(copy));
    }
    ::closedir(items);
}

}  // namespace

std::vector<RecoveryCopy> ListRecoveryCopies(std::vector<std::string>* unreadable) {
    std::vector<RecoveryCopy> copies;
    // The temporary folder holds whole copies only while the state folder cannot be used.
    const std::string state = folderPath();
    listFolder(isPrivateFolder(state) ? state : temporaryFolderPath(), copies, unreadable);
    std::stable_sort(
        copies.begin(), copies.end(),
        [](const RecoveryCopy& a, const RecoveryCopy& b) { return a.writtenAt > b.writtenAt; });
    return copies;
}

namespace {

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
