#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>

#include "rtl/Memory.h"
#include "rtl/System.h"

namespace Quillmere {

namespace {

constexpr int HeapPad = 64 << 20;
constexpr int MmapThreshold = 128 << 10;  // glibc's own at the start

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

// Set for the run: changed later, they would be changed while other threads allocate.
void SetUpHeap(bool readingAhead) {
    mallopt(M_MMAP_THRESHOLD, MmapThreshold);
    if (readingAhead) mallopt(M_TOP_PAD, HeapPad);
}

void MapAtOnce(void* memory, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + size) & ~(page - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)memory;
    (void)size;
#endif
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
