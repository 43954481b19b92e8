#include "rtl/FileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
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
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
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

// A link in a sticky folder that everyone may write to (/tmp) is followed only when it is this
// user's or the folder owner's, as the kernel's protected links have it, whatever the system's
// setting: otherwise another user could point a save at any file this user may write, or make
// one where a dangling link points.
void refuseSharedFolderLink(const std::string& link, const struct stat& info) {
    if (info.st_uid == ::geteuid()) return;
    struct stat folder {};
    if (::stat(parentFolder(link).c_str(), &folder) != 0) throw InOutError::fromErrno(errno);
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return;
    if (folder.st_uid == info.st_uid) return;
    throw InOutError(AccessDenied)
        .WithNote(
            "a symbolic link of another user in a folder that everyone can write to is not "
            "followed");
}

// What the link at `path` points to. Throws InOutError.
std::string linkTarget(const std::string& path) {
    std::string target(256, '\0');
    for (;;) {
        ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) throw InOutError::fromErrno(errno);
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);  // the link may be longer than it said
    }
}

constexpr int MostLinks = 40;  // as the kernel follows at most

// Walks the folders of `folder` as the kernel resolves them, holding every link met on the way
// to the rule above. What is missing is left to the save's own calls to report.
void refuseSharedFolderLinksIn(const std::string& folder) {
    std::string walked = folder.front() == '/' ? "" : ".";
    std::vector<std::string> rest;  // the names still to walk, the next one last
    const auto walkLater = [&rest](const std::string& path) {
        std::vector<std::string> names;
        for (std::size_t at = 0; at <= path.size();) {
            std::size_t slash = std::min(path.find('/', at), path.size());
            if (slash > at) names.push_back(path.substr(at, slash - at));
            at = slash + 1;
        }
        rest.insert(rest.end(), names.rbegin(), names.rend());
    };
    walkLater(folder);
    for (int links = 0; !rest.empty();) {
        const std::string name = std::move(rest.back());
        rest.pop_back();
        if (name == ".") continue;
        const std::size_t slash = walked.rfind('/');
        if (name == ".." && slash != std::string::npos && walked.compare(slash, 3, "/..") != 0 &&
            walked.compare(slash, std::string::npos, "/.") != 0) {
            walked.resize(slash);  // up one folder; a relative walk past its start goes on
            continue;
        }
        const std::string next = walked + "/" + name;
        struct stat info {};
        if (::lstat(next.c_str(), &info) != 0) return;
        if (!S_ISLNK(info.st_mode)) {
            walked = next;
            continue;
        }
        if (++links > MostLinks) throw InOutError::fromErrno(ELOOP);
        refuseSharedFolderLink(next, info);
        const std::string target = linkTarget(next);
        if (target.front() == '/') walked.clear();
        walkLater(target);
    }
}

// The file a path finally names, following symbolic links (also one that points nowhere yet),
// each of them, on the way to it too, as the kernel's protected links allow.
std::string resolveLinks(std::string path) {
    for (int hops = 0; hops < MostLinks; ++hops) {
        refuseSharedFolderLinksIn(parentFolder(path));
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        refuseSharedFolderLink(path, info);
        const std::string target = linkTarget(path);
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

// --- Removing named temporary files when a signal ends the program -------------------------

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t endingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : EndingSignals) sigaddset(&set, signal);
    return set;
}

// The named temporary files of this process's saves, which SIGINT, SIGTERM and SIGHUP remove
// before they end the program; a signal the program ignores or handles itself is left alone.
// Saves on several threads (the window's, the recovery copy's writer) watch and forget names
// under its lock. The handler reads the names without it, from slots published atomically;
// once it has begun, a save waits for the end rather than write a slot it may be reading.
class TemporaryNames {
  public:
    // The slot watching `path`; -1 when none can (a name too long, every slot taken).
    int watch(const std::string& path) {
        if (path.size() >= PATH_MAX) return -1;
        std::lock_guard lock(mutex_);
        while (ending_.load()) ::pause();
        for (int i = 0; i < SlotCount; ++i) {
            Slot& slot = slots_[i];
            if (slot.used.load()) continue;
            std::memcpy(slot.path, path.c_str(), path.size() + 1);
            slot.used.store(true);
            if (watched_++ == 0) installHandlers();
            return i;
        }
        return -1;
    }

    void forget(int slot) {
        if (slot < 0) return;
        std::lock_guard lock(mutex_);
        slots_[slot].used.store(false);
        if (--watched_ == 0) restoreHandlers();
    }

    static void removeAllAndEnd(int signal);

  private:
    void installHandlers() {
        for (int i = 0; i < 3; ++i) {
            struct sigaction current {};
            ::sigaction(EndingSignals[i], nullptr, &current);
            installed_[i] = current.sa_handler == SIG_DFL;
            if (!installed_[i]) continue;
            struct sigaction removing {};
            removing.sa_handler = removeAllAndEnd;
            sigemptyset(&removing.sa_mask);
            ::sigaction(EndingSignals[i], &removing, &previous_[i]);
        }
    }

    void restoreHandlers() {
        for (int i = 0; i < 3; ++i) {
            if (installed_[i]) ::sigaction(EndingSignals[i], &previous_[i], nullptr);
            installed_[i] = false;
        }
    }

    struct Slot {
        std::atomic<bool> used{false};
        char path[PATH_MAX];
    };
    static constexpr int SlotCount = 8;
    static_assert(std::atomic<bool>::is_always_lock_free, "read by a signal handler");

    std::mutex mutex_;
    Slot slots_[SlotCount];
    int watched_ = 0;
    struct sigaction previous_[3]{};
    bool installed_[3] = {};
    std::atomic<bool> ending_{false};
};

TemporaryNames temporaryNames;

void TemporaryNames::removeAllAndEnd(int signal) {
    temporaryNames.ending_.store(true);
    for (Slot& slot : temporaryNames.slots_) {
        if (slot.used.load()) ::unlink(slot.path);
    }
    struct sigaction ending {};
    ending.sa_handler = SIG_DFL;
    ::sigaction(signal, &ending, nullptr);
    ::raise(signal);  // delivered with the default action once the handler returns
}

// --- The temporary file beside the target --------------------------------------------------

std::atomic<bool> unnamedTemporaryFiles = true;

// Temporary names are ".quillmere-UID-PID-RANDOM": whose they are and which process wrote them.
// Their writer holds a lock on each from its creation to its rename, which tells a running save
// from a leftover wherever the writer runs (a process id says nothing of a writer in another PID
// namespace, a container or a sandbox).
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

// Whether `name` is a temporary name of this user.
bool isOwnTemporaryName(const std::string& name) {
    const std::string own = TemporaryPrefix + std::to_string(::geteuid()) + "-";
    if (name.compare(0, own.size(), own) != 0) return false;
    std::size_t dash = name.find('-', own.size());
    if (dash == std::string::npos || dash == own.size() || name.size() - dash - 1 != RandomLength)
        return false;
    return name.find_first_not_of("0123456789", own.size()) == dash;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Takes the writer's lock on a temporary file just made as `name`: false when a clean-up holds
// it or has removed the name meanwhile, and the file is no longer ours to use. Where the file
// system has no locks the file goes unlocked, and no clean-up there can take it either.
bool lockAsWriter(int fd, const std::string& name) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 &&
           sameFile(opened, named);
}

// Removes the temporary files that this user's saves left in `folder` when they ended before
// their rename: names of our pattern, regular files owned by this user that no writer holds
// locked. The lock is held while the name goes, so that a writer finds its file taken.
void removeLeftovers(const std::string& folder) {
    DIR* items = ::opendir(folder.c_str());
    if (items == nullptr) return;
    const int dir = ::dirfd(items);
    while (const dirent* item = ::readdir(items)) {
        if (!isOwnTemporaryName(item->d_name)) continue;
        struct stat info {};
        if (::fstatat(dir, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        FileHandle file(::openat(dir, item->d_name, O_RDONLY | Flags));
        if (file.get() < 0 && errno == EACCES)
            file.reset(::openat(dir, item->d_name, O_WRONLY | Flags));
        struct stat opened {};
        struct stat named {};
        if (file.get() < 0 || ::fstat(file.get(), &opened) != 0 || !sameFile(opened, info) ||
            ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;  // gone, or its writer still runs
        if (::fstatat(dir, item->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(named, opened))
            ::unlinkat(dir, item->d_name, 0);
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
            if (fd_ >= 0) {
                ::flock(fd_,
                        LOCK_EX | LOCK_NB);  // held when it gets a name; no one else can have it
                return true;
            }
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
        }
        return createNamed(mode);
    }

    int descriptor() const { return fd_; }

    // Gives the complete, flushed file the name `target`, replacing the file there. False, with
    // nothing left behind, when the folder refuses the rename (a sticky folder). Throws InOutError.
    bool renameOver(const std::string& target) {
        if (name_.empty()) linkUnderHiddenName();
        // The lock stays with a second descriptor until the file has its new name.
        FileHandle lock(::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
        int fd = fd_;
        fd_ = -1;
        closeDescriptor(fd);
        if (::rename(name_.c_str(), target.c_str()) == 0) {
            forgetName();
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
        forgetName();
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
                watchedSlot_ = temporaryNames.watch(name_);
            }
            if (!made && error != EEXIST) break;
        }
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        errno = error;
        return made;
    }

    void forgetName() {
        temporaryNames.forget(watchedSlot_);
        watchedSlot_ = -1;
        name_.clear();
    }

    bool createNamed(mode_t mode) {
        return nameWithSignalsHeld([&](const std::string& name) {
            fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd_ < 0) return false;
            if (lockAsWriter(fd_, name)) return true;
            ::close(fd_);  // a clean-up took the file: another name
            fd_ = -1;
            errno = EEXIST;
            return false;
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
    int watchedSlot_ = -1;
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

// Thrown when the user keeps a file that changed during the save.
struct ReplaceDeclined {};

// Right before the file's content goes: when the file there is no longer the version the
// document knows (another program changed it during the save), asks whether to replace it all
// the same, and again at every further change. A file that is gone is no question.
// The version the user agreed to replace becomes the expected one, so that a save that falls
// back to writing in place does not ask twice.
void confirmReplace(const std::string& target, ReplaceCheck* check) {
    if (check == nullptr) return;
    for (;;) {
        const std::optional<FileIdentity> now = IdentityOf(target);
        if (!now || now == check->expected) return;
        if (!check->replaceChanged()) throw ReplaceDeclined{};
        check->expected = now;
    }
}

// The file keeps its identity (inode, owner, links, ACL). Only an error in the middle of the
// write itself (a failing disk) can leave it half written, and then the whole copy is kept and
// the error names it. The target's links are resolved: a link put in its place meanwhile is
// not followed.
FileIdentity writeInPlace(const std::string& target, std::uint64_t size, const FileWriter& write,
                          ReplaceCheck* check) {
    FileHandle file(openRegularFile(target, O_WRONLY | O_NOFOLLOW));
    struct stat before {};
    checkStatus(::fstat(file.get(), &before));
    WholeCopy copy(target, identityOf(before), size, write);
    confirmReplace(target, check);
    struct stat named {};
    if (check != nullptr && ::stat(target.c_str(), &named) == 0 && !sameFile(named, before)) {
        // Another file took the name meanwhile, and the user chose to replace it: that one.
        file.reset(openRegularFile(target, O_WRONLY | O_NOFOLLOW));
        checkStatus(::fstat(file.get(), &before));
    }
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

FileIdentity createFile(const std::string& target, const FileWriter& write, ReplaceCheck* check) {
    removeLeftovers(parentFolder(target));
    TemporaryFile temporary(parentFolder(target));
    if (!temporary.create(0666)) throw InOutError::fromErrno(errno);
    writeThrough(temporary.descriptor(), write);
    flushToDisk(temporary.descriptor());
    FileIdentity written = identityOf(temporary.descriptor());
    confirmReplace(target, check);
    if (!temporary.renameOver(target)) throw InOutError::fromErrno(EACCES);
    syncFolder(parentFolder(target));
    return written;
}

// A file of one name that a file of ours can stand in for is replaced by a rename; anything
// else is written in place.
FileIdentity replaceFile(const std::string& target, const struct stat& existing, std::uint64_t size,
                         const FileWriter& write, ReplaceCheck* check) {
    removeLeftovers(parentFolder(target));
    TemporaryFile temporary(parentFolder(target));
    if (existing.st_nlink > 1 || !temporary.create(0600) ||
        !takeOwner(temporary.descriptor(), existing)) {
        temporary.discard();
        return writeInPlace(target, size, write, check);
    }
    writeThrough(temporary.descriptor(), write);
    copyAttributes(target, temporary.descriptor(), existing);
    flushToDisk(temporary.descriptor());
    FileIdentity written = identityOf(temporary.descriptor());
    confirmReplace(target, check);
    if (!temporary.renameOver(target)) return writeInPlace(target, size, write, check);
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

FileIdentity writeFile(const std::string& path, std::uint64_t size, const FileWriter& write,
                       ReplaceCheck* check) {
    checkPath(path);
    std::string target = resolveLinks(path);
    struct stat existing {};
    if (::stat(target.c_str(), &existing) != 0) {
        if (errno != ENOENT) throw InOutError::fromErrno(errno);
        return createFile(target, write, check);
    }
    refuseUnwritable(target, existing);
    return replaceFile(target, existing, size, write, check);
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
    return writeFile(path, size, write, nullptr);
}

std::optional<FileIdentity> WriteFile(const std::string& path, std::uint64_t size,
                                      const FileWriter& write, const ReplaceCheck& check) {
    ReplaceCheck asked = check;
    try {
        return writeFile(path, size, write, &asked);
    } catch (const ReplaceDeclined&) {
        return std::nullopt;
    }
}

void ReplaceByRename(const std::string& path, const FileWriter& write) {
    checkPath(path);
    createFile(path, write, nullptr);
}

void WriteDescriptor(int fd, const FileWriter& write) { writeThrough(fd, write); }

void UseUnnamedTemporaryFiles(bool use) { unnamedTemporaryFiles = use; }

}  // namespace Quillmere
