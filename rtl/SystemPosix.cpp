#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "rtl/System.h"

namespace Quillmere {

namespace {

constexpr int HeapPad = 64 << 20;
constexpr int DefaultPad = 128 << 10;           // glibc's own
constexpr int LargestMmapThreshold = 32 << 20;  // how far glibc raises it itself, on 64 bits

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

void PrepareStandardStreams() { std::signal(SIGPIPE, SIG_IGN); }

int StandardStreamErrorCode(int errnoValue) { return errnoValue; }

long CurrentProcessId() { return static_cast<long>(::getpid()); }

std::tm LocalTime(std::time_t time) {
    std::tm local{};
    ::localtime_r(&time, &local);
    return local;
}

// A thread's heap grows by the page, a system call each, which also stalls the main thread's
// page faults meanwhile; made whole at once (64 MiB), the reader's heaps need no growing. Heaps
// are reserved, not used, until written.
void PrepareHeapForLargeRead() { mallopt(M_TOP_PAD, HeapPad); }

void HeapAfterLargeRead() {
    mallopt(M_TOP_PAD, DefaultPad);
    // Setting the pad stops glibc from raising its mmap and trim thresholds as large blocks come
    // and go; left at their starting values, every copy of a large entry would get fresh pages
    // (9 ms instead of 1.4 ms for 20 MB). Set where that raising ends.
    mallopt(M_MMAP_THRESHOLD, LargestMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, 2 * LargestMmapThreshold);
}

bool DisplayAlwaysThere() { return false; }

const char* FindBytes(const char* haystack, std::size_t haystackSize, const char* needle,
                      std::size_t needleSize) {
    return static_cast<const char*>(::memmem(haystack, haystackSize, needle, needleSize));
}

std::size_t RootLength(const std::string&) { return 0; }

std::filesystem::path PathOf(const std::string& name) { return name; }

std::string NameOf(const std::filesystem::path& path) { return path.string(); }

}  // namespace Quillmere
