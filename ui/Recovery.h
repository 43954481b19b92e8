// The editor's copy of unsaved work in the recovery folder, and the questions that offer work
// a process left behind.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "document/Unit3.h"
#include "platform/TTimer.h"
#include "rtl/RecoveryStore.h"

namespace Quillmere {

// Work left behind, read and ready to be shown: the document as the copy or journal holds it.
struct RestoredWork {
    RecoveryCopy copy;
    EntryList entries;
    std::vector<std::string> captions;
    std::size_t journalLength = 0;            // the journal's whole entries, where the work goes on
    bool damaged = false;                     // the journal's last entries could not be read
    std::optional<FileIdentity> journalFile;  // the file the journal builds on, if one
};

// While the document has unsaved changes, its recovery journal follows it in the recovery
// folder: the file it was read from (while that file stays as it was) or the whole document,
// then each edit as it is made. The edits gather on the window's thread; a short timer hands
// them to a thread of its own that appends and flushes them, so the window never waits for the
// disk. The journal is written anew (whole) when the file changed on disk or the journal grew
// past the document's size.
class DocumentRecovery {
  public:
    DocumentRecovery(const EntryList& entries, const CaptionList& captions, const int& modified);
    ~DocumentRecovery();
    DocumentRecovery(const DocumentRecovery&) = delete;
    DocumentRecovery& operator=(const DocumentRecovery&) = delete;

    // The document now stands for the file `path`, as `identity` was when read or saved.
    void SetFile(const std::string& path, const std::optional<FileIdentity>& identity);
    // The document is that file as just read: the journal keeps the edits made to it.
    void FileRead();
    // The edits, told as they are made. Entry k's bytes [from, from + removed) gave way to
    // `inserted`; entry k was deleted; one inserted at k.
    void EntryEdited(int k, std::size_t from, std::size_t removed, std::string_view inserted);
    void EntryDeleted(int k);
    void EntryInserted(int k);
    // The work is saved or dropped: the copy goes, and no write still under way brings it back.
    void Discard();
    // The document was restored from `work`, whose copy becomes this process's own.
    void TakeOver(const RestoredWork& work);
    // Waits for a write under way to end, so that a save does not write at the same time.
    void WaitForWriter();
    // Hands what is gathered to the writer now, waiting for the write to end.
    void WriteNow();

  private:
    // The document changed; the journal follows within the timer's interval and one write.
    void DocumentChanged();
    enum class Base { None, File, Journal };  // what the next write builds on
    enum class Job { Grow, Create, Append };
    void Tick();
    void Write();
    void RunJob();
    void SayFailure(const std::string& reason);
    RecoveryRecord Record() const;

    const EntryList& entries_;
    const CaptionList& captions_;
    const int& modified_;
    std::unique_ptr<TTimer> timer_;
    const std::string stem_;
    std::string path_;
    std::optional<FileIdentity> identity_;
    Base base_ = Base::None;
    std::string pending_;                      // edits not yet handed to the writer
    std::size_t journalSize_ = 0;              // what the journal holds, handed over
    std::optional<FileIdentity> journalFile_;  // the file the journal builds on, if one
    std::size_t documentSize_ = 0;             // about
    bool failureSaid_ = false;

    // Shared with the writing thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool writing_ = false;  // the fields below belong to the thread while true
    bool stopping_ = false;
    Job job_ = Job::Append;
    std::string bytes_;
    std::size_t sealAt_ = 0;      // where the entry the thread seals begins; 0: none
    std::size_t roomWanted_ = 0;  // the thread grows bytes_ to this instead of writing
    RecoveryRecord record_;
    int journal_ = -1;     // the journal, open for appending
    std::string failure_;  // why the last write failed, for the window to say
    std::thread writer_;
};

// Before `path` opens: when another running Quillmere holds unsaved changes to it, asks whether
// to open it here anyway (No aborts the open). Then offers, newest first, each copy of it that a
// process that no longer runs left: the first the user restores, read, or nothing. A copy
// declined with No is deleted; the others stay for the next open. Copies of this process are
// never offered. Throws InOutError when the copy to restore cannot be read.
std::optional<RestoredWork> AskToRestore(const std::string& path);

// At a start without a file: the newest copy left by a process that no longer runs, when the
// user wants it back; after No it is deleted. When another running Quillmere holds unsaved
// changes to its file, that is asked first, as by an open, and No offers nothing.
std::optional<RestoredWork> AskToRestoreLatest();

// The document `copy` holds. Throws InOutError, with a text that says why, when it is gone or
// cannot be restored.
RestoredWork ReadRestoredWork(const RecoveryCopy& copy);

// After a save has made `path` whole: the copies this process kept of it (an in-place save that
// failed in the middle of its write) go.
void RemoveOwnCopiesOf(const std::string& path);

// The file's name as the questions show it (Windows-1252).
std::string ShownFileName(const std::string& path);

}  // namespace Quillmere
