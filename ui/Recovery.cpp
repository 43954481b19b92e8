#include "ui/Recovery.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "document/ThingFile.h"
#include "platform/Abort.h"
#include "platform/AnsiText.h"
#include "platform/MessageDlg.h"
#include "rtl/System.h"

namespace Quillmere {

namespace {

// Short enough that the copy is never more than a second behind, long enough that a run of
// keys makes one copy.
constexpr int CoalesceMilliseconds = 200;

std::string localTime(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    const std::tm local = LocalTime(time);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

bool askRestore(const RecoveryCopy& copy) {
    const std::string text = "Quillmere stopped before the changes to " +
                             ShownFileName(copy.record.path) + " were saved (" +
                             localTime(copy.writtenAt) + "). Restore them?";
    return MessageDlg(text, mtConfirmation, {mbYes, mbNo}, mbYes) == mrYes;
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
        if (MessageDlg(text, mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes) return false;
    }
    return true;
}

}  // namespace

std::string ShownFileName(const std::string& path) {
    return FileNameToAnsi(path.substr(path.find_last_of('/') + 1));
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
}

void DocumentRecovery::SetFile(const std::string& path,
                               const std::optional<FileIdentity>& identity) {
    path_ = RecoveryPathOf(path);
    identity_ = identity;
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
    const std::size_t size = ThingFileSize(entries_, captions_);
    if (bytes_.capacity() < size) {
        // The thread makes the room, so that the window's thread never waits for fresh memory.
        roomWanted_ = size + size / 8 + (1 << 20);
    } else {
        timer_->SetEnabled(false);
        ThingFileBytesInto(entries_, captions_, bytes_);
        record_ = Record();
    }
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
        if (roomWanted_ > 0) {
            bytes_.resize(roomWanted_);  // every page touched here
            bytes_.clear();
            roomWanted_ = 0;
        } else {
            WriteCopy();
        }
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }
}

void DocumentRecovery::WriteCopy() {
    try {
        WriteRecoveryCopy(stem_, record_, bytes_.size(),
                          [this](FileSink& sink) { sink.write(bytes_); });
    } catch (const std::exception&) {
        // A full or missing recovery folder costs the copy, never the editing.
    }
}

void DocumentRecovery::WaitForWriter() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !writing_; });
}

void DocumentRecovery::WriteNow() {
    WaitForWriter();
    const bool growsFirst = bytes_.capacity() < ThingFileSize(entries_, captions_);
    for (int tick = 0; tick < (growsFirst ? 2 : 1); ++tick) {
        Tick();
        WaitForWriter();
    }
}

void DocumentRecovery::Discard() {
    timer_->SetEnabled(false);
    WaitForWriter();
    RemoveRecoveryCopy(stem_);
    std::string().swap(bytes_);  // the room of a large document is not kept for nothing
}

void DocumentRecovery::TakeOver(const RecoveryCopy& copy) {
    WaitForWriter();
    TakeOverRecoveryCopy(copy.stem, stem_, Record());
}

std::string DocumentRecovery::CopyPath() const { return RecoveryCopyPath(stem_); }

RecoveryRecord DocumentRecovery::Record() const {
    return OwnRecord(path_, identity_.value_or(FileIdentity{}));
}

std::optional<RecoveryCopy> AskToRestore(const std::string& path) {
    const std::string wanted = RecoveryPathOf(path);
    const std::vector<RecoveryCopy> copies = ListRecoveryCopies();
    if (!openHereAnyway(copies, path, wanted)) Abort();
    std::vector<RecoveryCopy> left;
    for (const RecoveryCopy& copy : copies) {
        if (copy.record.path == wanted && !copy.writerRunning) left.push_back(copy);
    }
    if (left.empty()) return std::nullopt;
    const bool restore = askRestore(left.front());  // the newest
    for (std::size_t i = restore ? 1 : 0; i < left.size(); ++i) RemoveRecoveryCopy(left[i].stem);
    if (!restore) return std::nullopt;
    return left.front();
}

void RemoveOwnCopiesOf(const std::string& path) {
    const std::string saved = RecoveryPathOf(path);
    for (const RecoveryCopy& copy : ListRecoveryCopies())
        if (copy.record.path == saved && ownCopy(copy)) RemoveRecoveryCopy(copy.stem);
}

std::optional<RecoveryCopy> AskToRestoreLatest() {
    const std::vector<RecoveryCopy> copies = ListRecoveryCopies();
    for (const RecoveryCopy& copy : copies) {
        if (copy.writerRunning) continue;  // never this process's own, which runs
        // Asked first, as when its file is opened: another window holds unsaved work of it.
        if (!openHereAnyway(copies, copy.record.path, copy.record.path)) return std::nullopt;
        if (askRestore(copy)) return copy;
        RemoveRecoveryCopy(copy.stem);
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace Quillmere
