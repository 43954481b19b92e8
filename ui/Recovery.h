// The editor's copy of unsaved work in the recovery folder, and the questions that offer work
// a process left behind.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "document/Unit3.h"
#include "platform/TTimer.h"
#include "rtl/RecoveryStore.h"

namespace Quillmere {

// While the document has unsaved changes, a copy of it (the bytes a save would write) follows
// it in the recovery folder: a change arms a short timer, the timer takes the bytes on the
// window's thread, and a thread of its own writes them, so the window never waits for the disk.
class DocumentRecovery {
  public:
    DocumentRecovery(const EntryList& entries, const CaptionList& captions, const int& modified);
    ~DocumentRecovery();
    DocumentRecovery(const DocumentRecovery&) = delete;
    DocumentRecovery& operator=(const DocumentRecovery&) = delete;

    // The document now stands for the file `path`, as `identity` was when read or saved.
    void SetFile(const std::string& path, const std::optional<FileIdentity>& identity);
    // The document changed; its copy follows within the timer's interval and one write.
    void DocumentChanged();
    // The work is saved or dropped: the copy goes, and no write still under way brings it back.
    void Discard();
    // The document was restored from `copy`, which becomes this process's own.
    void TakeOver(const RecoveryCopy& copy);
    // Waits for a write under way to end, so that a save does not write at the same time.
    void WaitForWriter();
    // Takes the bytes and writes them now, waiting for the write to end.
    void WriteNow();

    std::string CopyPath() const;

  private:
    void Tick();
    void Write();
    void WriteCopy();
    RecoveryRecord Record() const;

    const EntryList& entries_;
    const CaptionList& captions_;
    const int& modified_;
    std::unique_ptr<TTimer> timer_;
    const std::string stem_;
    std::string path_;
    std::optional<FileIdentity> identity_;

    // Shared with the writing thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool writing_ = false;  // bytes_, record_ and roomWanted_ belong to the thread while true
    bool stopping_ = false;
    std::string bytes_;
    std::size_t roomWanted_ = 0;  // the thread grows bytes_ to this instead of writing
    RecoveryRecord record_;
    std::thread writer_;
};

// Before `path` opens: when another running Quillmere holds unsaved changes to it, asks whether
// to open it here anyway (No aborts the open). Then, when a process that no longer runs left
// changes to it, asks whether to restore them: the copy to restore, or nothing after No (its
// copies are deleted). Copies of this process are never offered.
std::optional<RecoveryCopy> AskToRestore(const std::string& path);

// At a start without a file: the newest copy left by a process that no longer runs, when the
// user wants it back; after No it is deleted. When another running Quillmere holds unsaved
// changes to its file, that is asked first, as by an open, and No offers nothing.
std::optional<RecoveryCopy> AskToRestoreLatest();

// After a save has made `path` whole: the copies this process kept of it (an in-place save that
// failed in the middle of its write) go.
void RemoveOwnCopiesOf(const std::string& path);

// The file's name as the questions show it (Windows-1252).
std::string ShownFileName(const std::string& path);

}  // namespace Quillmere
