// The recovery folder ($XDG_STATE_HOME/quillmere, ~/.local/state/quillmere by default): whole
// copies of work not yet on disk, each a thing file STEM.tng with a record STEM.record beside
// it that tells whose work it is (the file, its identity, the program, its process, the time). The
// editor keeps its unsaved document there, and an in-place save keeps the complete new content
// there until the file itself is whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rtl/FileAccess.h"

namespace Quillmere {

struct RecoveryRecord {
    std::string path;       // the document's file, absolute
    FileIdentity identity;  // that file as the work began from it
    std::string program;    // the writer: "quillmere" or "tngtool"
    long pid = 0;
    std::uint64_t processStart = 0;  // tells the writer from a later process of the same id
};

struct RecoveryCopy {
    std::string stem;
    std::string copyPath;
    RecoveryRecord record;
    std::int64_t writtenAt = 0;  // seconds since 1970, when the copy was last brought up to date
    bool writerRunning = false;
};

// The folder, made (mode 0700) when missing. Throws InOutError.
std::string RecoveryFolder();

// Where the copy of `stem` is kept. Throws InOutError.
std::string RecoveryCopyPath(const std::string& stem);

// A stem of this process, unused so far: "<pid>-<random>".
std::string NewRecoveryStem();

// The path by which copies name their file: absolute, symbolic links resolved (as far as they
// exist); `path` itself when that cannot be made.
std::string RecoveryPathOf(const std::string& path);

// The record of this process for `path`, with `identity` as the file was read.
RecoveryRecord OwnRecord(const std::string& path, const FileIdentity& identity);

// Writes the record, then the `size` bytes of `write` as the copy; each by a temporary file,
// flushed and renamed, so a kill leaves the previous copy. Returns the copy's path.
// Throws InOutError.
std::string WriteRecoveryCopy(const std::string& stem, const RecoveryRecord& record,
                              std::uint64_t size, const FileWriter& write);
// Replaces the record alone (a copy taken over by another process).
void WriteRecoveryRecord(const std::string& stem, const RecoveryRecord& record);

// Makes another stem's copy this one's, record included; false when it is gone meanwhile.
bool TakeOverRecoveryCopy(const std::string& from, const std::string& to,
                          const RecoveryRecord& record);

// Removes the copy and its record; what is not there is no error. Never throws.
void RemoveRecoveryCopy(const std::string& stem) noexcept;

// Every copy that has its record, newest first. Records left without a copy by writers that no
// longer run are removed on the way. The folder is not made: one that is missing, or that cannot
// be made, holds none.
std::vector<RecoveryCopy> ListRecoveryCopies();

// Whether the process `pid` that started at `processStart` (0: unknown) still runs.
bool ProcessRunning(long pid, std::uint64_t processStart);
// When this process started, in the units the system counts it.
std::uint64_t ProcessStart(long pid);

}  // namespace Quillmere
