// The recovery folder's rules, the same on every system, on the file calls of
// RecoveryFolderFiles.h: the records' format, the journal and copy files, their listing.
#include "rtl/RecoveryStore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <sstream>

#include "rtl/Errors.h"
#include "rtl/RecoveryFolderFiles.h"
#include "rtl/System.h"

namespace Quillmere {

using namespace RecoveryFiles;

namespace {

constexpr const char* CopySuffix = ".tng";
constexpr const char* RecordSuffix = ".record";
constexpr const char* JournalSuffix = ".journal";
constexpr const char* PartSuffix = ".part";  // a file of the folder being written
constexpr const char* RecordHeading = "Quillmere recovery record";
// A record is a few lines; anything larger is not one.
constexpr std::uint64_t RecordLimit = 4096;
// Unreadable records, and their copies, are kept this long for the user to look at.
constexpr std::int64_t UnreadableKeptSeconds = 7 * 24 * 3600;

std::string privateFolder(const std::string& path) {
    MakeFolders(path);
    if (!IsPrivateFolder(path))
        throw InOutError(5).WithNote("the recovery folder " + path +
                                     " belongs to another user or others may write to it");
    return path;
}

std::string stemFile(const std::string& folder, const std::string& stem, const char* suffix) {
    return InFolder(folder, stem + suffix);
}

// A path on one line: '%', blanks and control bytes as %XX.
std::string escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        // parseRecord reads values with >>, which stops at a blank, and lines end at a newline, so
        // neither may appear raw: "/a b" becomes "/a%20b". Escaping '%' itself keeps the way back
        // unambiguous.
        if (c <= ' ' || c == '%' || c == 0x7f) {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' without two characters after it is kept as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string recordText(const RecoveryRecord& record) {
    std::ostringstream out;
    const FileIdentity& id = record.identity;
    out << RecordHeading << "\npath " << escaped(record.path) << "\ndevice " << id.device
        << "\ninode " << id.inode << "\nsize " << id.size << "\nmtime " << id.mtimeSeconds << ' '
        << id.mtimeNanoseconds << "\nprogram " << escaped(record.program) << "\npid " << record.pid
        << "\nstart " << record.processStart << "\nexecutable " << record.executable.device << ' '
        << record.executable.inode << "\ntime " << std::time(nullptr) << '\n';
    return out.str();
}

std::optional<RecoveryRecord> parseRecord(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != RecordHeading) return std::nullopt;
    RecoveryRecord record;
    FileIdentity& id = record.identity;
    bool hasPath = false, hasPid = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "path") {
            std::string value;
            fields >> value;
            record.path = unescaped(value);
            hasPath = !record.path.empty();
        } else if (key == "device") {
            fields >> id.device;
        } else if (key == "inode") {
            fields >> id.inode;
        } else if (key == "size") {
            fields >> id.size;
        } else if (key == "mtime") {
            fields >> id.mtimeSeconds >> id.mtimeNanoseconds;
        } else if (key == "program") {
            std::string value;
            fields >> value;
            record.program = unescaped(value);
        } else if (key == "pid") {
            hasPid = static_cast<bool>(fields >> record.pid);
        } else if (key == "start") {
            fields >> record.processStart;
        } else if (key == "executable") {
            fields >> record.executable.device >> record.executable.inode;
        }
    }
    if (!hasPath || !hasPid) return std::nullopt;
    return record;
}

void writeRecord(const std::string& folder, const std::string& stem, const RecoveryRecord& record) {
    const std::string text = recordText(record);
    WritePrivateFile(
        stemFile(folder, stem, RecordSuffix), [&](FileSink& sink) { sink.write(text); }, false);
}

void removeStem(const std::string& folder, const std::string& stem) noexcept {
    for (const char* suffix : {CopySuffix, JournalSuffix, RecordSuffix}) {
        const std::string path = stemFile(folder, stem, suffix);
        Remove(path);
        Remove(path + PartSuffix);
    }
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string RecoveryFolder() { return privateFolder(FolderPath()); }

std::string NewRecoveryStem() {
    const long pid = CurrentProcessId();
    thread_local std::mt19937_64 random(std::random_device{}() ^ static_cast<unsigned>(pid));
    char stem[64];
    std::snprintf(stem, sizeof stem, "%ld-%08llx", pid,
                  static_cast<unsigned long long>(random() & 0xffffffffu));
    return stem;
}

RecoveryRecord OwnRecord(const std::string& path, const FileIdentity& identity) {
    RecoveryRecord record;
    record.path = path;
    record.identity = identity;
    record.program = OwnProgramName();
    record.pid = CurrentProcessId();
    record.processStart = ProcessStart(record.pid);
    record.executable = ExecutableOf(record.pid).value_or(FileIdentity{});
    return record;
}

std::string WriteRecoveryCopy(const std::string& stem, const RecoveryRecord& record,
                              std::uint64_t /*size*/, const FileWriter& write) {
    std::string folder;
    try {
        folder = RecoveryFolder();
    } catch (const InOutError&) {
        folder = privateFolder(TemporaryFolderPath());
    }
    writeRecord(folder, stem, record);
    const std::string copy = stemFile(folder, stem, CopySuffix);
    WritePrivateFile(copy, write, false);
    return copy;
}

int WriteRecoveryJournal(const std::string& stem, const RecoveryRecord& record,
                         std::string_view bytes) {
    const std::string folder = RecoveryFolder();
    writeRecord(folder, stem, record);
    const int journal = WritePrivateFile(
        stemFile(folder, stem, JournalSuffix), [&](FileSink& sink) { sink.write(bytes); }, true);
    Remove(stemFile(folder, stem, CopySuffix));  // the journal holds it all now
    return journal;
}

std::string ReadRecoveryFile(const std::string& path, std::uint64_t limit) {
    return ReadBounded(path, limit, false);
}

std::string ReadRecoveryFileStart(const std::string& path, std::uint64_t size) {
    return ReadBounded(path, size, true);
}

void WriteRecoveryRecord(const std::string& stem, const RecoveryRecord& record) {
    writeRecord(RecoveryFolder(), stem, record);
}

// The new record first, then the copy under its new name, then the old record: a kill at any
// step leaves the copy with a record.
bool TakeOverRecoveryCopy(const std::string& from, const std::string& to,
                          const RecoveryRecord& record) {
    const std::string folder = RecoveryFolder();
    writeRecord(folder, to, record);
    bool moved = false;
    for (const char* suffix : {CopySuffix, JournalSuffix})
        moved |= Rename(stemFile(folder, from, suffix), stemFile(folder, to, suffix));
    if (!moved) {
        Remove(stemFile(folder, to, RecordSuffix));
        return false;
    }
    Remove(stemFile(folder, from, RecordSuffix));
    return true;
}

void RemoveRecoveryCopy(const std::string& stem) noexcept {
    try {
        removeStem(FolderPath(), stem);
        removeStem(TemporaryFolderPath(), stem);
    } catch (...) {  // a path that cannot be made holds nothing to remove
    }
}

namespace {

// A record's writer runs while its process runs, and runs the same program file when the record
// names one.
bool writerRunning(const RecoveryRecord& record) {
    if (!ProcessRunning(record.pid, record.processStart)) return false;
    if (record.executable.device == 0 && record.executable.inode == 0) return true;
    const std::optional<FileIdentity> runs = ExecutableOf(record.pid);
    return !runs ||
           (runs->device == record.executable.device && runs->inode == record.executable.inode);
}

void listFolder(const std::string& folder, std::vector<RecoveryCopy>& copies,
                std::vector<std::string>* unreadable) {
    if (!IsPrivateFolder(folder)) return;  // another user could have planted what it holds
    const std::int64_t now = std::time(nullptr);
    for (const std::string& name : FolderNames(folder)) {
        if (name[0] == '.' || !endsWith(name, RecordSuffix)) continue;
        const std::string stem = name.substr(0, name.size() - std::string(RecordSuffix).size());
        const std::string recordPath = InFolder(folder, name);
        std::optional<RecoveryRecord> record;
        try {
            record = parseRecord(ReadBounded(recordPath, RecordLimit, false));
        } catch (const InOutError&) {
        }
        if (!record) {
            const std::optional<std::int64_t> written = ModificationTime(recordPath, false);
            if (written && now - *written > UnreadableKeptSeconds)
                removeStem(folder, stem);
            else if (unreadable != nullptr)
                unreadable->push_back(recordPath);
            continue;
        }
        RecoveryCopy copy;
        copy.stem = stem;
        copy.record = *record;
        copy.writerRunning = writerRunning(*record);
        const std::optional<std::int64_t> journalTime =
            ModificationTime(stemFile(folder, stem, JournalSuffix), true);
        const std::optional<std::int64_t> copyTime =
            ModificationTime(stemFile(folder, stem, CopySuffix), true);
        if (!journalTime && !copyTime) {
            if (!copy.writerRunning) Remove(recordPath);
            continue;
        }
        if (journalTime) copy.journalPath = stemFile(folder, stem, JournalSuffix);
        if (copyTime) copy.copyPath = stemFile(folder, stem, CopySuffix);
        copy.writtenAt = std::max(journalTime.value_or(0), copyTime.value_or(0));
        copies.push_back(std::move(copy));
    }
}

}  // namespace

std::vector<RecoveryCopy> ListRecoveryCopies(std::vector<std::string>* unreadable) {
    std::vector<RecoveryCopy> copies;
    // The temporary folder holds whole copies only while the state folder cannot be used.
    const std::string state = FolderPath();
    listFolder(IsPrivateFolder(state) ? state : TemporaryFolderPath(), copies, unreadable);
    std::stable_sort(
        copies.begin(), copies.end(),
        [](const RecoveryCopy& a, const RecoveryCopy& b) { return a.writtenAt > b.writtenAt; });
    return copies;
}

}  // namespace Quillmere
