// The recovery folder ($XDG_STATE_HOME/quillmere, ~/.local/state/quillmere by default), private
// to the user (0700, the user's own, no one else may write to it): work not yet on disk, each
// piece under a stem with a small record STEM.record that tells whose work it is (the file, its
// identity, the program, its process, the time). The editor keeps its unsaved document as a
// journal STEM.journal, appended as edits come; an in-place save keeps the complete new content
// as a thing file STEM.tng until the file itself is whole. Every file there is 0600. On Windows
// the folder is %LOCALAPPDATA%\Quillmere\recovery (RecoveryStoreWindows.cpp tells what is checked
// there); the rules are RecoveryStore.cpp's on both, the file calls each system's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/FileAccess.h"

namespace Quillmere {

struct RecoveryRecord {
    std::string path;       // the document's file, absolute
    FileIdentity identity;  // that file as the work began from it
    std::string program;    // the writer's program file's name: "quillmere" or "tngtool"
    long pid = 0;
    std::uint64_t processStart = 0;  // tells the writer from a later process of the same id
    FileIdentity executable;         // the writer's program file (device and inode)
};

struct RecoveryCopy {
    std::string stem;
    std::string copyPath;     // the whole copy; empty when there is none
    std::string journalPath;  // the journal of edits; empty when there is none
    RecoveryRecord record;
    std::int64_t writtenAt = 0;  // seconds since 1970, when the copy was last brought up to date
    bool writerRunning = false;
};

// The folder, made (mode 0700) when missing. Throws InOutError when it cannot be made or is not
// private (another user's, or others may write to it).
std::string RecoveryFolder();

// A stem of this process, unused so far: "<pid>-<random>".
std::string NewRecoveryStem();

// The path by which copies name their file: absolute, symbolic links resolved (as far as they
// exist); `path` itself when that cannot be made.
std::string RecoveryPathOf(const std::string& path);

// The record of this process for `path`, with `identity` as the file was read.
RecoveryRecord OwnRecord(const std::string& path, const FileIdentity& identity);

// Writes the record, then the `size` bytes of `write` as the whole copy; each by a temporary
// file, flushed and renamed, so a kill leaves the previous copy. Without a usable recovery
// folder, a private folder under $TMPDIR holds them. Returns the copy's path. Throws InOutError.
std::string WriteRecoveryCopy(const std::string& stem, const RecoveryRecord& record,
                              std::uint64_t size, const FileWriter& write);
// Replaces the record alone (a copy taken over by another process).
void WriteRecoveryRecord(const std::string& stem, const RecoveryRecord& record);

// Writes the record, then `bytes` as the journal of `stem` anew (temporary file, flushed,
// renamed), and removes a whole copy of the stem. Returns the journal open for appending.
// Throws InOutError.
int WriteRecoveryJournal(const std::string& stem, const RecoveryRecord& record,
                         std::string_view bytes);
// Appends `bytes` to the journal and flushes it to disk. Throws InOutError.
void AppendRecoveryJournal(int journal, std::string_view bytes);
void CloseRecoveryJournal(int journal) noexcept;

// Makes another stem's copy this one's, record and journal included; false when it is gone
// meanwhile.
bool TakeOverRecoveryCopy(const std::string& from, const std::string& to,
                          const RecoveryRecord& record);
// Opens the journal of `stem` for appending, cut to its first `length` bytes; -1 when it cannot.
int ReopenRecoveryJournal(const std::string& stem, std::uint64_t length) noexcept;

// Removes the copy, its journal and its record; what is not there is no error. Never throws.
void RemoveRecoveryCopy(const std::string& stem) noexcept;

// Reads a file of the folder (a copy or a journal) whole, up to `limit` bytes: opened without
// following a link or waiting, only when it is a regular file. Throws InOutError (not found
// when it is gone).
std::string ReadRecoveryFile(const std::string& path, std::uint64_t limit = UINT64_MAX);
// The same, its first `size` bytes at most, whatever its size.
std::string ReadRecoveryFileStart(const std::string& path, std::uint64_t size);

// Every copy that has its record, newest first. Records left without a copy by writers that no
// longer run are removed on the way; `unreadable` gets the names of records that cannot be read
// (not a small regular file, or not a record), which go with their copies a week after they
// were written. The folder is not made: one that is missing, cannot be made or is not private
// holds none, and the private folder under $TMPDIR that holds whole copies meanwhile is listed
// instead.
std::vector<RecoveryCopy> ListRecoveryCopies(std::vector<std::string>* unreadable = nullptr);

// Whether the process `pid` that started at `processStart` (0: unknown) still runs.
bool ProcessRunning(long pid, std::uint64_t processStart);
// When this process started, in the units the system counts it.
std::uint64_t ProcessStart(long pid);
// The program file the process `pid` runs (device and inode); nothing when it cannot be told.
std::optional<FileIdentity> ExecutableOf(long pid);

}  // namespace Quillmere
