#include "ui/Recovery.h"

#include <algorithm>
#include <ctime>
#include <new>
#include <set>
#include <stdexcept>
#include <vector>

#include "document/ThingFile.h"
#include "platform/Abort.h"
#include "platform/AnsiText.h"
#include "platform/MessageDlg.h"
#include "rtl/Errors.h"
#include "rtl/System.h"
#include "ui/RecoveryJournal.h"

namespace Quillmere {

namespace {

// Short enough that the journal is never more than a second behind, long enough that steady
// typing costs the disk little: each flush writes at least a block (4 KB).
constexpr int CoalesceMilliseconds = 800;
// What is read of a journal to tell its base: the heading and a file's entry fit.
constexpr std::uint64_t BaseBytes = 4096;

std::string localTime(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    const std::tm local = LocalTime(time);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

bool ask(const std::string& text, TMsgDlgBtn defaultButton) {
    return MessageDlg(text, mtConfirmation, {mbYes, mbNo}, defaultButton) == mrYes;
}

// Why the journal of `copy` cannot be restored; nothing when it can.
std::optional<std::string> journalRefusal(const RecoveryCopy& copy) {
    try {
        const std::optional<FileIdentity> base =
            Journal::BaseFile(ReadRecoveryFileStart(copy.journalPath, BaseBytes));
        if (base && IdentityOf(copy.record.path) != base)
            return ShownFileName(copy.record.path) + " has changed on disk since";
        return std::nullopt;
    } catch (const std::exception&) {
        return std::string("they cannot be read");
    }
}

// Whether the copy's journal, rather than its whole copy, holds the work.
bool usesJournal(const RecoveryCopy& copy) {
    return !copy.journalPath.empty() && !journalRefusal(copy);
}

enum class Answer { Restore, Delete, Keep };

// Offers one copy: restore it, delete it (No), or keep it (No to a copy that cannot be restored).
Answer offer(const RecoveryCopy& copy) {
    const std::string name = ShownFileName(copy.record.path);
    const std::string time = localTime(copy.writtenAt);
    if (!usesJournal(copy) && copy.copyPath.empty()) {
        const std::string text = "Quillmere stopped before the changes to " + name +
                                 " were saved (" + time + "), but " + *journalRefusal(copy) +
                                 ", so they cannot be restored. Delete them?";
        return ask(text, mbNo) ? Answer::Delete : Answer::Keep;
    }
    const std::string text = copy.record.program == "tngtool"
                                 ? "tngtool stopped while writing " + name + " (" + time +
                                       "); the whole new content was kept. Restore it?"
                                 : "Quillmere stopped before the changes to " + name +
                                       " were saved (" + time + "). Restore them?";
    return ask(text, mbYes) ? Answer::Restore : Answer::Delete;
}

// This process's id alone is not enough: after a restart of the machine, or in a sandbox that
// numbers its processes afresh, an ended process may have had it.
bool ownCopy(const RecoveryCopy& copy) {
    return copy.record.pid == CurrentProcessId() && copy.writerRunning;
}

// Whether to open `path`, whose copies name it `wanted`, when another running Quillmere holds
// unsaved changes to it: asked for each such window, No the default.
bool openHereAnyway(const std::vector<RecoveryCopy>& copies, const std::string& path,
                    const std::string& wanted) {
    for (const RecoveryCopy& copy : copies) {
        if (copy.record.path != wanted || !copy.writerRunning || ownCopy(copy) ||
            copy.record.program != "quillmere")
            continue;
        const std::string text = ShownFileName(path) +
                                 " has unsaved changes in another Quillmere window (process " +
                                 std::to_string(copy.record.pid) + "). Open it here anyway?";
        if (!ask(text, mbNo)) return false;
    }
    return true;
}

// The copies, the records that cannot be read said once in this process's life.
std::vector<RecoveryCopy> listCopies() {
    static std::set<std::string> said;
    std::vector<std::string> unreadable;
    std::vector<RecoveryCopy> copies = ListRecoveryCopies(&unreadable);
    std::string names;
    for (const std::string& record : unreadable)
        if (said.insert(record).second)
            names += (names.empty() ? "" : ", ") + FileNameToAnsi(record);
    if (!names.empty())
        MessageDlg("These recovery records cannot be read: " + names +
                       ". They are removed with their copies a week after they were written.",
                   mtInformation, {mbOK});
    return copies;
}

// The work of `copy`, read; the user is told when its last edits could not be.
RestoredWork restore(const RecoveryCopy& copy) {
    RestoredWork work = ReadRestoredWork(copy);
    if (work.damaged)
        MessageDlg("The last changes to " + ShownFileName(copy.record.path) +
                       " could not be read; the work is restored as it was before them.",
                   mtInformation, {mbOK});
    return work;
}

}  // namespace

std::string ShownFileName(const std::string& path) {
    return FileNameToAnsi(path.substr(path.find_last_of('/') + 1));
}

RestoredWork ReadRestoredWork(const RecoveryCopy& copy) {
    RestoredWork work;
    work.copy = copy;
    const std::string name = ShownFileName(copy.record.path);
    VectorCaptionList captions;
    try {
        if (usesJournal(copy)) {
            const std::string journal = ReadRecoveryFile(copy.journalPath);
            const std::optional<FileIdentity> base = Journal::BaseFile(journal);
            work.journalFile = base;
            if (base) {
                if (IdentityOf(copy.record.path) != base) throw std::invalid_argument("changed");
                LoadThingFile(copy.record.path, work.entries, captions);
                if (IdentityOf(copy.record.path) != base) throw std::invalid_argument("changed");
            }
            const Journal::Replayed replayed = Journal::Replay(journal, work.entries, captions);
            work.journalLength = replayed.length;
            work.damaged = replayed.damaged;
        } else {
            ReadThingBytes(ReadRecoveryFile(copy.copyPath), work.entries, captions);
        }
    } catch (const InOutError& error) {
        if (error.code() != 2) throw;
        throw std::runtime_error("The recovery copy of the changes to " + name +
                                 " is no longer there");
    } catch (const std::invalid_argument&) {
        throw std::runtime_error(name + " has changed on disk, so the changes to it cannot be " +
                                 "restored");
    } catch (const std::runtime_error&) {
        throw std::runtime_error("The recovery copy of the changes to " + name + " cannot be read");
    }
    work.captions = captions.takeItems();
    return work;
}

DocumentRecovery::DocumentRecovery(const EntryList& entries, const CaptionList& captions,
                                   const int& modified)
    : entries_(entries),
      captions_(captions),
      modified_(modified),
      timer_(std::make_unique<TTimer>(nullptr)),
      stem_(NewRecoveryStem()),
      writer_([this] { Write(); }) {
    timer_->SetInterval(CoalesceMilliseconds);
    timer_->OnTimer = [this](TObject*) { Tick(); };
}

DocumentRecovery::~DocumentRecovery() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    writer_.join();
    CloseRecoveryJournal(journal_);
}

void DocumentRecovery::SetFile(const std::string& path,
                               const std::optional<FileIdentity>& identity) {
    path_ = RecoveryPathOf(path);
    identity_ = identity;
}

void DocumentRecovery::FileRead() {
    base_ = identity_ ? Base::File : Base::None;
    documentSize_ = identity_ ? identity_->size : 0;
}

void DocumentRecovery::EntryEdited(int k, std::size_t from, std::size_t removed,
                                   std::string_view inserted) {
    if (base_ != Base::None) Journal::AppendReplace(pending_, k, from, removed, inserted);
    documentSize_ += inserted.size() - std::min(removed, documentSize_ + inserted.size());
    DocumentChanged();
}

void DocumentRecovery::EntryDeleted(int k) {
    if (base_ != Base::None) Journal::AppendDelete(pending_, k);
    DocumentChanged();
}

void DocumentRecovery::EntryInserted(int k) {
    const auto at = static_cast<std::size_t>(k);
    if (base_ != Base::None)
        Journal::AppendInsert(pending_, k, captions_.get(k), entries_.at(at).Bytes());
    documentSize_ += entries_.at(at).Size();
    DocumentChanged();
}

void DocumentRecovery::DocumentChanged() {
    if (!timer_->Enabled()) timer_->SetEnabled(true);
}

void DocumentRecovery::Tick() {
    if (modified_ != 1 || path_.empty()) {
        timer_->SetEnabled(false);
        return;
    }
    std::unique_lock lock(mutex_);
    if (writing_) return;  // the timer comes back once the thread is free
    if (!failure_.empty()) {
        // What the journal holds is not known: the next write starts it anew.
        const std::string reason = std::exchange(failure_, {});
        base_ = Base::None;
        pending_.clear();
        timer_->SetEnabled(false);
        lock.unlock();
        SayFailure(reason);
        return;
    }
    const std::optional<FileIdentity>& onFile = base_ == Base::File ? identity_ : journalFile_;
    if (base_ != Base::None && onFile && IdentityOf(path_) != onFile)
        base_ = Base::None;  // the file the edits build on changed
    if (base_ == Base::Journal && journalSize_ + pending_.size() > documentSize_ + BaseBytes)
        base_ = Base::None;  // grown past the document: written anew, whole
    if (base_ == Base::Journal && pending_.empty()) {
        timer_->SetEnabled(false);
        return;
    }
    sealAt_ = 0;
    if (base_ == Base::None) {
        const std::size_t size =
            Journal::Heading().size() + Journal::WholeSize(entries_, captions_);
        if (bytes_.capacity() < size) {
            // The thread makes the room, so that the window's thread never waits for fresh memory.
            roomWanted_ = size + size / 8 + (1 << 20);
            job_ = Job::Grow;
            writing_ = true;
            lock.unlock();
            changed_.notify_all();
            return;
        }
        bytes_.assign(Journal::Heading());
        sealAt_ = bytes_.size();
        Journal::AppendWhole(bytes_, entries_, captions_, false);
        journalFile_.reset();
        documentSize_ = bytes_.size();
        job_ = Job::Create;
    } else if (base_ == Base::File) {
        bytes_.assign(Journal::Heading());
        Journal::AppendFileBase(bytes_, *identity_);
        journalFile_ = identity_;
        bytes_ += pending_;
        job_ = Job::Create;
    } else {
        bytes_.assign(pending_);
        job_ = Job::Append;
    }
    pending_.clear();
    if (job_ == Job::Create) record_ = Record();
    journalSize_ = (job_ == Job::Create ? 0 : journalSize_) + bytes_.size();
    base_ = Base::Journal;
    writing_ = true;
    lock.unlock();
    changed_.notify_all();
}

void DocumentRecovery::Write() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return writing_ || stopping_; });
        if (!writing_) return;
        lock.unlock();
        RunJob();
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }
}

// A full, missing or foreign recovery folder, or memory running out, costs the copy, never the
// editing: the copy is dropped and the window says why.
void DocumentRecovery::RunJob() {
    try {
        switch (job_) {
            case Job::Grow:
                bytes_.resize(roomWanted_);  // every page touched here
                bytes_.clear();
                roomWanted_ = 0;
                break;
            case Job::Create:
                if (sealAt_ != 0) Journal::Seal(bytes_, sealAt_);
                CloseRecoveryJournal(std::exchange(journal_, -1));
                journal_ = WriteRecoveryJournal(stem_, record_, bytes_);
                break;
            case Job::Append:
                if (journal_ < 0) throw std::runtime_error("the journal is not open");
                AppendRecoveryJournal(journal_, bytes_);
                break;
        }
    } catch (const std::bad_alloc&) {
        failure_ = "not enough memory";
    } catch (const std::exception& error) {
        failure_ = error.what();
    }
    if (!failure_.empty()) {
        CloseRecoveryJournal(std::exchange(journal_, -1));
        roomWanted_ = 0;
        std::string().swap(bytes_);
    }
}

void DocumentRecovery::SayFailure(const std::string& reason) {
    if (failureSaid_) return;
    failureSaid_ = true;
    MessageDlg("The unsaved changes cannot be kept in the recovery folder (" + reason +
                   "): save them to keep them.",
               mtError, {mbOK});
}

void DocumentRecovery::WaitForWriter() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !writing_; });
}

void DocumentRecovery::WriteNow() {
    for (int tick = 0; tick < 3; ++tick) {
        WaitForWriter();
        Tick();
    }
    WaitForWriter();
}

void DocumentRecovery::Discard() {
    timer_->SetEnabled(false);
    WaitForWriter();
    CloseRecoveryJournal(std::exchange(journal_, -1));
    RemoveRecoveryCopy(stem_);
    std::string().swap(bytes_);  // the room of a large document is not kept for nothing
    std::string().swap(pending_);
    failure_.clear();
    base_ = Base::None;
    journalSize_ = 0;
    journalFile_.reset();
}

void DocumentRecovery::TakeOver(const RestoredWork& work) {
    WaitForWriter();
    record_ = Record();
    if (!TakeOverRecoveryCopy(work.copy.stem, stem_, record_)) return;
    if (work.journalLength == 0) return;  // a whole copy: the first write makes the journal
    journal_ = ReopenRecoveryJournal(stem_, work.journalLength);
    if (journal_ < 0) return;
    base_ = Base::Journal;
    journalSize_ = work.journalLength;
    journalFile_ = work.journalFile;
    documentSize_ = 0;
    for (const LineText& entry : entries_) documentSize_ += entry.Size();
}

RecoveryRecord DocumentRecovery::Record() const {
    return OwnRecord(path_, identity_.value_or(FileIdentity{}));
}

std::optional<RestoredWork> AskToRestore(const std::string& path) {
    const std::string wanted = RecoveryPathOf(path);
    const std::vector<RecoveryCopy> copies = listCopies();
    if (!openHereAnyway(copies, path, wanted)) Abort();
    for (const RecoveryCopy& copy : copies) {  // newest first
        if (copy.record.path != wanted || copy.writerRunning) continue;
        switch (offer(copy)) {
            case Answer::Restore:
                return restore(copy);
            case Answer::Delete:
                RemoveRecoveryCopy(copy.stem);
                break;
            case Answer::Keep:
                break;
        }
    }
    return std::nullopt;
}

void RemoveOwnCopiesOf(const std::string& path) {
    const std::string saved = RecoveryPathOf(path);
    for (const RecoveryCopy& copy : ListRecoveryCopies())
        if (copy.record.path == saved && ownCopy(copy)) RemoveRecoveryCopy(copy.stem);
}

std::optional<RestoredWork> AskToRestoreLatest() {
    const std::vector<RecoveryCopy> copies = listCopies();
    for (const RecoveryCopy& copy : copies) {
        if (copy.writerRunning) continue;  // never this process's own, which runs
        // Asked first, as when its file is opened: another window holds unsaved work of it.
        if (!openHereAnyway(copies, copy.record.path, copy.record.path)) return std::nullopt;
        switch (offer(copy)) {
            case Answer::Restore:
                return restore(copy);
            case Answer::Delete:
                RemoveRecoveryCopy(copy.stem);
                return std::nullopt;
            case Answer::Keep:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace Quillmere
