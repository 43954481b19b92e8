#include "rtl/FileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "rtl/Errors.h"
#include "rtl/RecoveryStore.h"
#include "rtl/ShownName.h"

namespace Quillmere {

namespace {

constexpr std::size_t ReadChunkSize = 1 << 16;  // small enough to stay in cache while parsed
constexpr std::size_t WriteBufferSize = 1 << 20;

// Windows denies access to what is not a file (a folder, a device); so does this program.
constexpr int AccessDenied = 5;

// Linux frees the descriptor even when close is interrupted, so EINTR is no failure, and a
// second close could hit a descriptor opened meanwhile.
void closeDescriptor(int fd) {
    if (::close(fd) != 0 && errno != EINTR) throw InOutError::fromErrno(errno);
}

// A call that a signal may interrupt, made again until it is not; its result, errno set.
template <class Call>
int retried(Call call) {
    int result;
    do result = call();
    while (result != 0 && errno == EINTR);
    return result;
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
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void close() {
        int fd = fd_;
        fd_ = -1;
        closeDescriptor(fd);
    }

  private:
    int fd_;
};

}  // namespace

FileSink::FileSink(int fd) : fd_(fd), buffer_(new char[WriteBufferSize]) {}

void FileSink::write(std::string_view bytes) {
    if (used_ + bytes.size() > WriteBufferSize) flush();
    if (bytes.size() >= WriteBufferSize) {
        writeAll(bytes);
        return;
    }
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void FileSink::flush() {
    writeAll(std::string_view(buffer_.get(), used_));
    used_ = 0;
}

void FileSink::writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw InOutError::fromErrno(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

namespace {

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

// Opens `path` without waiting for a writer or reader of a FIFO and without taking a terminal,
// then makes sure it is a regular file before anything is read or written.
int openRegularFile(const std::string& path, int flags) {
    FileHandle file(::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        if (errno == ENXIO) throw InOutError(AccessDenied);  // a socket, a FIFO without reader
        throw InOutError::fromErrno(errno);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) throw InOutError::fromErrno(errno);
    if (!S_ISREG(info.st_mode)) throw InOutError(AccessDenied);
    if (::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) throw InOutError::fromErrno(errno);
    return file.release();
}

void checkStatus(int result) {
    if (result != 0) throw InOutError::fromErrno(errno);
}

void flushToDisk(int fd) {
    checkStatus(retried([fd] { return ::fsync(fd); }));
}

void cutTo(int fd, off_t size) {
    checkStatus(retried([fd, size] { return ::ftruncate(fd, size); }));
}

FileIdentity identityOf(const struct stat& info) {
    FileIdentity identity;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = static_cast<std::uint64_t>(info.st_size);
    identity.mtimeSeconds = info.st_mtim.tv_sec;
    identity.mtimeNanoseconds = info.st_mtim.tv_nsec;
    return identity;
}

FileIdentity identityOf(int fd) {
    struct stat info {};
    checkStatus(::fstat(fd, &info));
    return identityOf(info);
}

// --- Removing a named temporary file when a signal ends the program ------------------------

char signalledPath[PATH_MAX];
volatile sig_atomic_t signalledPathSet = 0;
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previousActions[3];
bool handlersInstalled[3];

void removeTemporaryAndEnd(int signal) {
    if (signalledPathSet) ::unlink(signalledPath);
    struct sigaction ending {};
    ending.sa_handler = SIG_DFL;
    ::sigaction(signal, &ending, nullptr);
    ::raise(signal);  // delivered with the default action once the handler returns
}

sigset_t endingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : EndingSignals) sigaddset(&set, signal);
    return set;
}

// While a named temporary file exists, SIGINT, SIGTERM and SIGHUP remove it before they end the
// program; a signal the program ignores or handles itself is left alone.
void watchTemporaryName(const std::string& path) {
    if (path.size() >= sizeof signalledPath) return;
    std::memcpy(signalledPath, path.c_str(), path.size() + 1);
    signalledPathSet = 1;
    for (int i = 0; i < 3; ++i) {
        struct sigaction current {};
        ::sigaction(EndingSignals[i], nullptr, &current);
        handlersInstalled[i] = current.sa_handler == SIG_DFL;
        if (!handlersInstalled[i]) continue;
        struct sigaction removing {};
        removing.sa_handler = removeTemporaryAndEnd;
        sigemptyset(&removing.sa_mask);
        ::sigaction(EndingSignals[i], &removing, &previousActions[i]);
    }
}

void forgetTemporaryName() {
    signalledPathSet = 0;
    for (int i = 0; i < 3; ++i) {
        if (handlersInstalled[i]) ::sigaction(EndingSignals[i], &previousActions[i], nullptr);
        handlersInstalled[i] = false;
    }
}

// --- The temporary file beside the target --------------------------------------------------

bool unnamedTemporaryFiles = true;

// Temporary names are ".quillmere-UID-PID-RANDOM": whose they are and which process wrote them,
// so that a later save can tell a dead writer's leftovers from a running one's.
constexpr char TemporaryPrefix[] = ".quillmere-";
constexpr std::size_t RandomLength = 8;

std::string hiddenName(const std::string& folder) {
    thread_local std::mt19937_64 random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    static constexpr char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = folder + "/" + TemporaryPrefix + std::to_string(::geteuid()) + "-" +
                       std::to_string(::getpid()) + "-";
    for (std::size_t i = 0; i < RandomLength; ++i) name += Letters[random() % (sizeof Letters - 1)];
    return name;
}

// The writer's process id when `name` is a temporary name of this user, else 0.
long temporaryNameWriter(const std::string& name) {
    const std::string own = TemporaryPrefix + std::to_string(::geteuid()) + "-";
    if (name.compare(0, own.size(), own) != 0) return 0;
    std::size_t dash = name.find('-', own.size());
    if (dash == std::string::npos || dash == own.size() || name.size() - dash - 1 != RandomLength)
        return 0;
    const std::string digits = name.substr(own.size(), dash - own.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) return 0;
    return std::stol(digits);
}

// Removes the temporary files that this user's writers left in `folder` when they died: names of
// our pattern, regular files owned by this user, of a process that no longer runs.
void removeDeadWritersLeftovers(const std::string& folder) {
    DIR* items = ::opendir(folder.c_str());
    if (items == nullptr) return;
    while (const dirent* item = ::readdir(items)) {
        const long writer = temporaryNameWriter(item->d_name);
        if (writer == 0 || writer == ::getpid() || ProcessRunning(writer, 0)) continue;
        struct stat info {};
        if (::fstatat(::dirfd(items), item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
            ::unlinkat(::dirfd(items), item->d_name, 0);
    }
    ::closedir(items);
}

// The new content's file in the target's folder. It is unnamed where the file system allows
// (O_TMPFILE), so that even a kill leaves nothing; it gets a hidden name only when complete,
// just before the rename. Elsewhere it has a hidden name from the start, removed on failure and
// when SIGINT, SIGTERM or SIGHUP end the program.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::string folder) : folder_(std::move(folder)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() { discard(); }

    // Makes the file with `mode` (less the umask); false, errno set, where none can be made.
    bool create(mode_t mode) {
        if (unnamedTemporaryFiles) {
            fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
            if (fd_ >= 0) return true;
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
        }
        return createNamed(mode);
    }

    int descriptor() const { return fd_; }

    // Gives the complete, flushed file the name `target`, replacing the file there. False, with
    // nothing left behind, when the folder refuses the rename (a sticky folder). Throws InOutError.
    bool renameOver(const std::string& target) {
        if (name_.empty()) linkUnderHiddenName();
        int fd = fd_;
        fd_ = -1;
        closeDescriptor(fd);
        if (::rename(name_.c_str(), target.c_str()) == 0) {
            forgetTemporaryName();
            name_.clear();
            return true;
        }
        int error = errno;
        discard();
        if (error == EPERM || error == EACCES) return false;
        throw InOutError::fromErrno(error);
    }

    void discard() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (name_.empty()) return;
        ::unlink(name_.c_str());
        forgetTemporaryName();
        name_.clear();
    }

  private:
    // The name is recorded for the signal handler with the ending signals held back, so that no
    // signal finds the file made but not recorded, or recorded but made by someone else.
    template <class MakeName>
    bool nameWithSignalsHeld(MakeName make) {
        sigset_t ending = endingSignalSet(), previous;
        ::pthread_sigmask(SIG_BLOCK, &ending, &previous);
        bool made = false;
        int error = 0;
        for (int attempt = 0; attempt < 100 && !made; ++attempt) {
            std::string name = hiddenName(folder_);
            made = make(name);
            error = errno;
            if (made) {
                name_ = name;
                watchTemporaryName(name_);
            }
            if (!made && error != EEXIST) break;
        }
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        errno = error;
        return made;
    }

    bool createNamed(mode_t mode) {
        return nameWithSignalsHeld([&](const std::string& name) {
            fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            return fd_ >= 0;
        });
    }

    void linkUnderHiddenName() {
        std::string self = "/proc/self/fd/" + std::to_string(fd_);
        bool linked = nameWithSignalsHeld([&](const std::string& name) {
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return true;
            if (errno != ENOENT) return false;  // without /proc, the superuser's way
            return ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
        });
        if (!linked) throw InOutError::fromErrno(errno);
    }

    std::string folder_;
    std::string name_;
    int fd_ = -1;
};

// --- Keeping what the file was -------------------------------------------------------------

// Only the superuser can give a file away; a member of the file's group can still keep it.
// Whether the new file now has the old one's owner and group.
bool takeOwner(int fd, const struct stat& existing) {
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
        [[maybe_unused]] int groupKept = ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
    }
    struct stat now {};
    return ::fstat(fd, &now) == 0 && now.st_uid == existing.st_uid && now.st_gid == existing.st_gid;
}

// Reads a list or a value of extended attributes through `get`, growing the buffer as needed;
// nothing where there is none (no such attribute, a file system without them).
template <class Get>
std::optional<std::vector<char>> readAttributeBytes(Get get) {
    for (;;) {
        ssize_t size = get(nullptr, 0);
        if (size < 0) return std::nullopt;
        std::vector<char> bytes(static_cast<std::size_t>(size));
        size = get(bytes.data(), bytes.size());
        if (size >= 0) {
            bytes.resize(static_cast<std::size_t>(size));
            return bytes;
        }
        if (errno != ERANGE) return std::nullopt;  // ERANGE: it grew in between, ask again
    }
}

template <class List>
std::vector<std::string> attributeNames(List list) {
    std::vector<std::string> names;
    std::vector<char> bytes = readAttributeBytes(list).value_or(std::vector<char>{});
    for (std::size_t at = 0; at < bytes.size(); at += names.back().size() + 1)
        names.emplace_back(bytes.data() + at);
    return names;
}

bool mayNotSet(int error) {
    return error == EPERM || error == EACCES || error == ENOTSUP || error == EOPNOTSUPP;
}

// The mode the new content keeps: setuid and setgid only when the writer owns the file, as the
// kernel drops them when someone else writes it.
mode_t keptMode(const struct stat& existing) {
    mode_t mode = existing.st_mode & 07777;
    if (::geteuid() != existing.st_uid) mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    return mode;
}

// Gives the new file the old one's mode and extended attributes: its ACL
// (system.posix_acl_access, which also sets the mode's group bits to the ACL's mask), user.*
// and the rest, less what this user may not set. What the new file inherited from its folder
// (a default ACL) and the old one lacks goes first.
void copyAttributes(const std::string& from, int to, const struct stat& existing) {
    std::vector<std::string> names = attributeNames(
        [&](char* list, std::size_t size) { return ::listxattr(from.c_str(), list, size); });
    std::vector<std::string> inheritedNames =
        attributeNames([&](char* list, std::size_t size) { return ::flistxattr(to, list, size); });
    for (const std::string& inherited : inheritedNames) {
        if (std::find(names.begin(), names.end(), inherited) == names.end())
            ::fremovexattr(to, inherited.c_str());
    }
    checkStatus(::fchmod(to, keptMode(existing)));
    for (const std::string& name : names) {
        std::optional<std::vector<char>> value =
            readAttributeBytes([&](char* bytes, std::size_t size) {
                return ::getxattr(from.c_str(), name.c_str(), bytes, size);
            });
        if (!value) continue;  // gone meanwhile
        if (::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0 &&
            !mayNotSet(errno))
            throw InOutError::fromErrno(errno);
    }
}

void writeThrough(int fd, const FileWriter& write) {
    FileSink sink(fd);
    write(sink);
    sink.flush();
}

void syncFolder(const std::string& folder) {
    FileHandle handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.get() >= 0) retried([&] { return ::fsync(handle.get()); });  // the rename too
}

// The space the new content needs beyond the old, reserved before the old content is touched so
// that a full disk fails first; on failure the file keeps its old size and modification time
// (a file system may have grown it by part of the room), so it did not change on disk.
void reserveSpace(int fd, const struct stat& before, off_t newSize) {
    const off_t oldSize = before.st_size;
    if (newSize <= oldSize) return;
    int reserved;
    do reserved = ::posix_fallocate(fd, oldSize, newSize - oldSize);
    while (reserved == EINTR);
    if (reserved == 0) return;
    struct stat now {};
    if (::fstat(fd, &now) == 0 && now.st_size != oldSize) {
        [[maybe_unused]] int cut = ::ftruncate(fd, oldSize);
        const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
        [[maybe_unused]] int kept = ::futimens(fd, times);
    }
    throw InOutError::fromErrno(reserved);
}

// The complete new content, flushed in the recovery folder before an in-place write; it goes
// once the file is whole.
class WholeCopy {
  public:
    WholeCopy(const std::string& target, const FileIdentity& before, std::uint64_t size,
              const FileWriter& write)
        : stem_(NewRecoveryStem()) {
        try {
            path_ =
                WriteRecoveryCopy(stem_, OwnRecord(RecoveryPathOf(target), before), size, write);
        } catch (const InOutError& error) {
            RemoveRecoveryCopy(stem_);
            throw error.WithNote(
                "no whole copy could be kept in the recovery folder, so the file "
                "was left as it was");
        }
    }
    WholeCopy(const WholeCopy&) = delete;
    WholeCopy& operator=(const WholeCopy&) = delete;
    ~WholeCopy() {
        if (!kept_) RemoveRecoveryCopy(stem_);
    }
    void keep() { kept_ = true; }
    const std::string& path() const { return path_; }

  private:
    std::string stem_;
    std::string path_;
    bool kept_ = false;
};

// The file keeps its identity (inode, owner, links, ACL). Only an error in the middle of the
// write itself (a failing disk) can leave it half written, and then the whole copy is kept and
// the error names it.
FileIdentity writeInPlace(const std::string& target, std::uint64_t size, const FileWriter& write) {
    FileHandle file(openRegularFile(target, O_WRONLY));
    struct stat before {};
    checkStatus(::fstat(file.get(), &before));
    WholeCopy copy(target, identityOf(before), size, write);
    reserveSpace(file.get(), before, static_cast<off_t>(size));
    try {
        writeThrough(file.get(), write);
        cutTo(file.get(), static_cast<off_t>(size));
        if (keptMode(before) != (before.st_mode & 07777))
            checkStatus(::fchmod(file.get(), keptMode(before)));
        flushToDisk(file.get());
        FileIdentity written = identityOf(file.get());
        file.close();
        return written;
    } catch (const InOutError& error) {
        copy.keep();
        throw error.WithNote("the whole new content is kept in " +
                             ShownNameInCodePage(copy.path()));
    }
}

FileIdentity createFile(const std::string& target, const FileWriter& write) {
    removeDeadWritersLeftovers(parentFolder(target));
    TemporaryFile temporary(parentFolder(target));
    if (!temporary.create(0666)) throw InOutError::fromErrno(errno);
    writeThrough(temporary.descriptor(), write);
    flushToDisk(temporary.descriptor());
    FileIdentity written = identityOf(temporary.descriptor());
    if (!temporary.renameOver(target)) throw InOutError::fromErrno(EACCES);
    syncFolder(parentFolder(target));
    return written;
}

// A file of one name that a file of ours can stand in for is replaced by a rename; anything
// else is written in place.
FileIdentity replaceFile(const std::string& target, const struct stat& existing, std::uint64_t size,
                         const FileWriter& write) {
    removeDeadWritersLeftovers(parentFolder(target));
    TemporaryFile temporary(parentFolder(target));
    if (existing.st_nlink > 1 || !temporary.create(0600) ||
        !takeOwner(temporary.descriptor(), existing)) {
        temporary.discard();
        return writeInPlace(target, size, write);
    }
    writeThrough(temporary.descriptor(), write);
    copyAttributes(target, temporary.descriptor(), existing);
    flushToDisk(temporary.descriptor());
    FileIdentity written = identityOf(temporary.descriptor());
    if (!temporary.renameOver(target)) return writeInPlace(target, size, write);
    syncFolder(parentFolder(target));
    return written;
}

// What may not be saved over: a folder, what is not a regular file, a file without any write
// bit (read-only for everyone, as the read-only attribute is), a file this user may not write.
void refuseUnwritable(const std::string& target, const struct stat& existing) {
    if (S_ISDIR(existing.st_mode)) throw InOutError::fromErrno(EISDIR);
    if (!S_ISREG(existing.st_mode) || (existing.st_mode & 0222) == 0)
        throw InOutError(AccessDenied);
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        throw InOutError::fromErrno(errno);
}

}  // namespace

void ReadFileInChunks(const std::string& path, const ChunkConsumer& consume) {
    checkPath(path);
    FileHandle file(openRegularFile(path, O_RDONLY));
    ReadDescriptorInChunks(file.get(), consume);
    file.close();
}

void ReadDescriptorInChunks(int fd, const ChunkConsumer& consume) {
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::unique_ptr<char[]> chunk(new char[ReadChunkSize]);
    for (;;) {
        ssize_t got = ::read(fd, chunk.get(), ReadChunkSize);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw InOutError::fromErrno(errno);
        }
        if (got == 0 || !consume(std::string_view(chunk.get(), static_cast<std::size_t>(got))))
            break;
    }
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat info {};
    if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

FileIdentity WriteFile(const std::string& path, std::uint64_t size, const FileWriter& write) {
    checkPath(path);
    std::string target = resolveLinks(path);
    struct stat existing {};
    if (::stat(target.c_str(), &existing) != 0) {
        if (errno != ENOENT) throw InOutError::fromErrno(errno);
        return createFile(target, write);
    }
    refuseUnwritable(target, existing);
    return replaceFile(target, existing, size, write);
}

void ReplaceByRename(const std::string& path, const FileWriter& write) {
    checkPath(path);
    createFile(path, write);
}

void WriteDescriptor(int fd, const FileWriter& write) { writeThrough(fd, write); }

void UseUnnamedTemporaryFiles(bool use) { unnamedTemporaryFiles = use; }

}  // namespace Quillmere
