#include "ui/EarlyRead.h"

#include <malloc.h>

#include <utility>

#include "document/CaptionList.h"

namespace Quillmere {

namespace {

constexpr int HeapPad = 64 << 20;
constexpr int DefaultPad = 128 << 10;           // glibc's own
constexpr int LargestMmapThreshold = 32 << 20;  // how far glibc raises it itself, on 64 bits

EarlyRead::Result ReadFile(const std::string& path, std::optional<std::uint64_t> line) {
    EarlyRead::Result result;
    result.before = IdentityOf(path);
    if (!result.before) return result;
    try {
        VectorCaptionList captions;
        if (line) {
            result.at = LoadThingFileAt(path, result.entries, captions, *line);
        } else {
            LoadThingFile(path, result.entries, captions);
        }
        result.captions = captions.takeItems();  // in one piece, as the list takes them over
        result.read = true;
    } catch (...) {
        // Whatever went wrong is found again, and reported, by the open's own read.
        result = EarlyRead::Result{};
        return result;
    }
    result.after = IdentityOf(path);
    return result;
}

}  // namespace

bool EarlyRead::Worthwhile(const std::string& path) {
    const std::optional<FileIdentity> identity = IdentityOf(path);
    return identity && identity->size >= (std::uint64_t{1} << 20);
}

EarlyRead::EarlyRead(std::string path, std::optional<std::uint64_t> line)
    : path_(std::move(path)), line_(line) {
    // A thread's heap grows by the page, a system call each, which also stalls the main
    // thread's page faults meanwhile; made whole at once (64 MiB), the reader's heaps need
    // no growing. Heaps are reserved, not used, until written.
    mallopt(M_TOP_PAD, HeapPad);
    result_ = std::async(std::launch::async, [path = path_, line] {
        Result result = ReadFile(path, line);
        mallopt(M_TOP_PAD, DefaultPad);
        // Setting the pad stops glibc from raising its mmap and trim thresholds as large blocks
        // come and go; left at their starting values, every copy of a large entry would get
        // fresh pages (9 ms instead of 1.4 ms for 20 MB). Set where that raising ends.
        mallopt(M_MMAP_THRESHOLD, LargestMmapThreshold);
        mallopt(M_TRIM_THRESHOLD, 2 * LargestMmapThreshold);
        return result;
    });
}

EarlyRead::~EarlyRead() {
    if (result_.valid()) result_.wait();
}

std::optional<EarlyRead::Result> EarlyRead::Take(const std::string& path,
                                                 std::optional<std::uint64_t> line,
                                                 const std::optional<FileIdentity>& now) {
    if (!result_.valid()) return std::nullopt;
    Result result = result_.get();
    if (!result.read || path != path_ || line != line_ || !now || result.before != now ||
        result.after != now)
        return std::nullopt;
    return result;
}

}  // namespace Quillmere
