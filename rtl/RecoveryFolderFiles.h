// The recovery folder's file calls, which differ between Linux and Windows: one source file per
// system (RecoveryStorePosix.cpp, RecoveryStoreWindows.cpp) implements them, and
// RecoveryStore.cpp builds the folder's rules on them once for both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rtl/FileAccess.h"

namespace Quillmere::RecoveryFiles {

// The folder's path, made or not, and the private folder of whole copies used when it cannot be.
std::string FolderPath();
std::string TemporaryFolderPath();
// `name` in `folder`, with the system's separator.
std::string InFolder(const std::string& folder, const std::string& name);

// Makes the folder (and those above it) when missing, private to the user from the start.
// Throws InOutError.
void MakeFolders(const std::string& path);
// Whether `path` is a folder of the user's own, not a link, that no one else may write to (as far
// as the system tells: RecoveryStoreWindows.cpp says what Windows checks).
bool IsPrivateFolder(const std::string& path);

// Writes `path` as a file of the user's alone: a temporary file beside it, flushed to the disk
// and renamed over it. Returns the new file open for appending when `keepOpen`, else -1.
// Throws InOutError.
int WritePrivateFile(const std::string& path, const FileWriter& write, bool keepOpen);

// Reads the regular file `path`, never through a link nor waiting on a device: whole when it holds
// at most `limit` bytes, else its first `limit` bytes when `start`. Throws InOutError (not found
// when it is gone; too big when it holds more than `limit` bytes and not `start`).
std::string ReadBounded(const std::string& path, std::uint64_t limit, bool start);

// The modification time of what `path` names (never followed through a link), in seconds since
// 1970; nothing when it is missing, or when `regularOnly` and it is not a regular file.
std::optional<std::int64_t> ModificationTime(const std::string& path, bool regularOnly);
// The names in `folder`, but "." and "..".
std::vector<std::string> FolderNames(const std::string& folder);
bool Rename(const std::string& from, const std::string& to) noexcept;
void Remove(const std::string& path) noexcept;

// The program file's name without ".exe", whatever name the program was started by.
std::string OwnProgramName();

}  // namespace Quillmere::RecoveryFiles
