/*
 * Keeps recovery copies as pairs of files sharing a stem, and tells whether the process that wrote
 * a pair still runs. The record is text, one key and its values per line, built by recordText and
 * read back by parseRecord. Listing finds a copy only through its record, so a record is put in
 * place before its copy and removed after it. Listing then checks the recorded process id and
 * start time against /proc. Apart from a random generator per thread, all state is on disk.
 */
#include "rtl/RecoveryStore.h"

#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "rtl/Errors.h"

namespace Quillmere {

namespace {

constexpr const char* CopySuffix = ".tng";
constexpr const char* RecordSuffix = ".record";
constexpr const char* RecordHeading = "Quillmere recovery record";

// A relative XDG_STATE_HOME or HOME is ignored, since the folder would then move with the working
// directory. Without a usable HOME the user database decides, and /tmp is the last resort.
std::string stateHome() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return state;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = ::getpwuid(::geteuid());
        home = user != nullptr ? user->pw_dir : "/tmp";
    }
    return std::string(home) + "/.local/state";
}

// The folder's path, made or not.
std::string folderPath() { return stateHome() + "/quillmere"; }

void makeFolders(const std::string& path) {
    // The search starts at 1 to skip the leading slash, so "/a/b" makes "/a", then "/a/b" when no
    // further slash is found.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        // A folder that already exists counts as success, also when another process made it a
        // moment earlier.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) throw InOutError::fromErrno(errno);
        if (slash == std::string::npos) return;
    }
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

// The keys must match those in parseRecord. The time line is not read back: a copy's age comes
// from its file's modification time.
std::string recordText(const RecoveryRecord& record) {
    std::ostringstream out;
    const FileIdentity& id = record.identity;
    out << RecordHeading << "\npath " << escaped(record.path) << "\ndevice " << id.device
        << "\ninode " << id.inode << "\nsize " << id.size << "\nmtime " << id.mtimeSeconds << ' '
        << id.mtimeNanoseconds << "\nprogram " << escaped(record.program) << "\npid " << record.pid
        << "\nstart " << record.processStart << "\ntime " << std::time(nullptr) << '\n';
    return out.str();
}

// Unknown keys are skipped and missing ones keep their defaults, but without the heading, a path
// and a numeric pid the record is refused.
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
        }
    }
    if (!hasPath || !hasPid) return std::nullopt;
    return record;
}

// A file that cannot be opened gives an empty string, which parseRecord refuses and
// statusAfterName takes as a process that is gone.
std::string readSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeRecord(const std::string& folder, const std::string& stem, const RecoveryRecord& record) {
    const std::string text = recordText(record);
    ReplaceByRename(folder + "/" + stem + RecordSuffix, [&](FileSink& sink) { sink.write(text); });
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string RecoveryFolder() {
    const std::string folder = folderPath();
    makeFolders(folder);
    return folder;
}

std::string RecoveryCopyPath(const std::string& stem) {
    return RecoveryFolder() + "/" + stem + CopySuffix;
}

std::string NewRecoveryStem() {
    thread_local std::mt19937_64 random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    char stem[64];
    // The low 32 random bits fill eight hex digits, so pid 1234 with 0xbeef gives "1234-0000beef".
    std::snprintf(stem, sizeof stem, "%ld-%08llx", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(random() & 0xffffffffu));
    return stem;
}

std::string RecoveryPathOf(const std::string& path) {
    std::error_code error;
    // Resolves the part that exists and keeps the rest: if /l links to /data, "/l/new.tng" gives
    // "/data/new.tng" even before that file exists.
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

// The path is stored as given, so the caller resolves it beforehand. A start time that cannot be
// read is stored as 0, which ProcessRunning takes as unknown.
RecoveryRecord OwnRecord(const std::string& path, const FileIdentity& identity) {
    RecoveryRecord record;
    record.path = path;
    record.identity = identity;
    record.program = program_invocation_short_name;
    record.pid = static_cast<long>(::getpid());
    record.processStart = ProcessStart(record.pid);
    return record;
}

std::string WriteRecoveryCopy(const std::string& stem, const RecoveryRecord& record,
                              std::uint64_t /*size*/, const FileWriter& write) {
    const std::string folder = RecoveryFolder();
    // A kill between the two writes of a new stem leaves a record without a copy, which
    // ListRecoveryCopies can clear away; the other order would leave a copy that no listing shows.
    writeRecord(folder, stem, record);
    const std::string copy = folder + "/" + stem + CopySuffix;
    ReplaceByRename(copy, write);
    return copy;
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
    // The rename decides who gets the copy: if two processes try, the second finds the old name
    // gone. It then takes back its new record and leaves the old one alone.
    if (::rename((folder + "/" + from + CopySuffix).c_str(),
                 (folder + "/" + to + CopySuffix).c_str()) != 0) {
        ::unlink((folder + "/" + to + RecordSuffix).c_str());
        return false;
    }
    ::unlink((folder + "/" + from + RecordSuffix).c_str());
    return true;
}

void RemoveRecoveryCopy(const std::string& stem) noexcept {
    // Takes the path without making the folder, which could throw. The copy goes before its
    // record, so an interrupted removal leaves only a record that listing can clear.
    const std::string folder = folderPath();
    ::unlink((folder + "/" + stem + CopySuffix).c_str());
    ::unlink((folder + "/" + stem + RecordSuffix).c_str());
}

std::vector<RecoveryCopy> ListRecoveryCopies() {
    const std::string folder = folderPath();
    std::vector<RecoveryCopy> copies;
    DIR* items = ::opendir(folder.c_str());
    if (items == nullptr) return copies;
    while (const dirent* item = ::readdir(items)) {
        const std::string name = item->d_name;
        if (name[0] == '.' || !endsWith(name, RecordSuffix)) continue;
        const std::string stem = name.substr(0, name.size() - std::string(RecordSuffix).size());
        std::optional<RecoveryRecord> record = parseRecord(readSmallFile(folder + "/" + name));
        // A file that does not parse is passed over and left in place.
        if (!record) continue;
        RecoveryCopy copy;
        copy.stem = stem;
        copy.copyPath = folder + "/" + stem + CopySuffix;
        copy.record = *record;
        copy.writerRunning = ProcessRunning(record->pid, record->processStart);
        struct stat info {};
        if (::stat(copy.copyPath.c_str(), &info) != 0) {
            // A running writer may be between writing its record and its copy, so its record
            // stays; removing it would hide the copy about to arrive.
            if (!copy.writerRunning) ::unlink((folder + "/" + name).c_str());
            continue;
        }
        copy.writtenAt = info.st_mtim.tv_sec;
        copies.push_back(std::move(copy));
    }
    ::closedir(items);
    // Copies written in the same second come in no particular order.
    std::sort(copies.begin(), copies.end(), [](const RecoveryCopy& a, const RecoveryCopy& b) {
        return a.writtenAt > b.writtenAt;
    });
    return copies;
}

namespace {

// The fields of /proc/PID/stat after the name in brackets (which may hold blanks), starting at
// field 3, the state; empty when the process is gone.
std::string statusAfterName(long pid) {
    const std::string stat = readSmallFile("/proc/" + std::to_string(pid) + "/stat");
    // The name may itself contain ')', so the last one is sought. From "12 (a) b) S 1" this leaves
    // " S 1", with the state letter at index 1.
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return {};
    return stat.substr(nameEnd + 1);
}

// Field 22 of the status, when the process started; 0 when unknown.
std::uint64_t startIn(const std::string& status) {
    std::istringstream fields(status);
    std::string field;
    // Reads past fields 3 to 21, nineteen in all, so that the next one is field 22. An empty
    // status leaves the result 0.
    for (int i = 3; i < 22; ++i) fields >> field;
    std::uint64_t start = 0;
    fields >> start;
    return start;
}

}  // namespace

bool ProcessRunning(long pid, std::uint64_t processStart) {
    // To kill, zero and negative ids mean process groups, not one process.
    if (pid <= 0) return false;
    // Signal 0 sends nothing and only tests that the process exists. Another error, such as a
    // refusal because it belongs to another user, still means that it exists.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    // An ended process that its parent has not yet waited for still answers kill.
    const std::string status = statusAfterName(pid);
    if (status.size() > 1 && (status[1] == 'Z' || status[1] == 'X')) return false;
    if (processStart == 0) return true;
    const std::uint64_t start = startIn(status);
    // A different start time means the id was given to a later process. When the present start
    // cannot be read, the writer counts as running, so its record is not removed on a guess.
    return start == 0 || start == processStart;
}

std::uint64_t ProcessStart(long pid) { return startIn(statusAfterName(pid)); }

}  // namespace Quillmere
