#include "document/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "document/Errors.h"

namespace {

constexpr std::size_t ReadChunkSize = 1 << 16;  // small enough to stay in cache while parsed
constexpr std::size_t WriteBufferSize = 1 << 20;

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

using Writer = std::function<void(FileSink&)>;

void writeThrough(int fd, const Writer& write) {
    FileSink sink(fd);
    write(sink);
    sink.flush();
}

// Something that is not a regular file (a FIFO, a device, /dev/stdout) is written in place.
void writeInPlace(const std::string& path, const Writer& write) {
    FileHandle file(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (file.get() < 0) throw InOutError::fromErrno(errno);
    writeThrough(file.get(), write);
    file.close();
}

// Writes a temporary file beside the target, gives it the target's permissions and owner,
// flushes it to disk and renames it over the target: the target is either old or new, never
// half written.
void replaceFile(const std::string& target, const Writer& write) {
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

}  // namespace

void ReadFileInChunks(const std::string& path,
                      const std::function<bool(std::string_view)>& consume) {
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
        if (got == 0 || !consume(std::string_view(chunk.get(), static_cast<std::size_t>(got))))
            break;
    }
    file.close();
}

void WriteFile(const std::string& path, const std::function<void(FileSink&)>& write) {
    checkPath(path);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) throw InOutError::fromErrno(EISDIR);
        if (!S_ISREG(info.st_mode)) return writeInPlace(path, write);
    }
    replaceFile(resolveLinks(path), write);
}

void UseUnnamedTemporaryFiles(bool) {}
