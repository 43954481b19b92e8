// Reading and writing whole files: in chunks, and replaced without losing the old file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmere {

// Buffered output to a file descriptor; large pieces bypass the buffer. Throws InOutError.
class FileSink {
  public:
    explicit FileSink(int fd);
    void write(std::string_view bytes);
    void flush();

  private:
    void writeAll(std::string_view bytes);

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

// What tells one version of a file from another: a program that replaces it gives another
// inode, one that writes it in place another size or modification time.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtimeSeconds = 0;
    long mtimeNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `path` names now (symbolic links followed); nothing when there is
// none.
std::optional<FileIdentity> IdentityOf(const std::string& path);

using ChunkConsumer = std::function<bool(std::string_view)>;
using FileWriter = std::function<void(FileSink&)>;

// Reads the file at `path` from the start, handing each chunk to `consume` until the end or
// until `consume` returns false. Only a regular file (also behind symbolic links) is read: a
// FIFO, a device or a socket is refused at once with access denied, without blocking.
// Throws InOutError.
void ReadFileInChunks(const std::string& path, const ChunkConsumer& consume);

// The same on a descriptor that is already open (standard input, a pipe), read as it comes.
void ReadDescriptorInChunks(int fd, const ChunkConsumer& consume);

// Writes the `size` bytes that `write` produces as the file at `path`; symbolic links are
// followed, except another user's link in a sticky folder that everyone can write to (unless
// the folder is that user's), on the way to the file too, which is refused with access denied
// and a note that says why. A new file, or an existing one of a single name whose owner and group
// the new file can take, is replaced atomically: the content goes to a temporary file beside it
// that is renamed over it, with the old file's permissions, ACL and extended attributes, so the
// file is old or new, never half written. Otherwise (several hard links, another owner, a folder
// that takes no new file or refuses the rename) it is written in place: the complete new content
// goes to a flushed copy in the recovery folder first, then the new size is reserved, so that
// a full disk fails before the old content is touched; the copy goes once the file is whole, and
// an error in the middle of the write says where it is. The new content does not keep the
// setuid and setgid bits unless the writer owns the file. Refused with access denied: a file
// without any write bit (for the superuser too) and what is not a regular file. Each save
// removes the temporary files of this user in the folder that no running save holds locked.
// Returns the identity of the file as written. Throws InOutError.
FileIdentity WriteFile(const std::string& path, std::uint64_t size, const FileWriter& write);

// A save onto the file a document was read from: the version of that file the document knows
// (nothing: there was none), and what to do when the file is another version right before the
// new content takes its place (another program changed it during the save): `replaceChanged`
// answers whether to replace it all the same.
struct ReplaceCheck {
    std::optional<FileIdentity> expected;
    std::function<bool()> replaceChanged;
};

// WriteFile, checking the file as `check` says right before it is replaced (or, in place, right
// before its content is touched); nothing when `replaceChanged` keeps the changed file, which is
// then left as it is, with nothing else left behind.
std::optional<FileIdentity> WriteFile(const std::string& path, std::uint64_t size,
                                      const FileWriter& write, const ReplaceCheck& check);

// Writes a file of this program's own as a temporary file beside it, flushed, then renamed
// over `path`; never in place. Throws InOutError.
void ReplaceByRename(const std::string& path, const FileWriter& write);

// Writes through `write` to a descriptor that is already open (standard output), as it is.
void WriteDescriptor(int fd, const FileWriter& write);

// Saving writes into an unnamed temporary file where the file system has them; tests turn this
// off to exercise the named temporary file used elsewhere.
void UseUnnamedTemporaryFiles(bool use);

}  // namespace Quillmere
