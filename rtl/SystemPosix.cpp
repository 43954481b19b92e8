#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>

#include "rtl/Pages.h"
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

namespace Pages {

namespace {

// 16 GiB of address space for each room: plentiful in 64 bits, and more than the groups of one
// thing could fill.
constexpr std::size_t MostRoom = std::size_t{1} << 34;

// Maps the whole pages within a block now, in one call, rather than one fault at a time as they
// are first written (a fault costs microseconds). Nothing is lost when the system cannot (a
// Linux older than 5.14).
void MapAtOnce(char* memory, std::size_t size) {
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

}  // namespace

// MostRoom, or a sixteenth of the address space the process may have when that is limited
// (ulimit -v), so that the rooms leave each other and the heap some.
std::size_t FirstReservation() {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return std::min<std::size_t>(MostRoom, limit.rlim_cur / 16);
    return MostRoom;
}

char* Reserve(std::size_t size) {
    // Reserved with a huge page to spare; what lies outside is given back.
    void* at =
        mmap(nullptr, size + Huge, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (at == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t first = ((start + First + Huge - 1) & ~(Huge - 1)) - First;
    const std::uintptr_t end = start + size + Huge;
    if (first > start) munmap(at, first - start);
    if (end > first + size) munmap(reinterpret_cast<void*>(first + size), end - (first + size));
    return reinterpret_cast<char*>(first);
}

bool Map(char* at, std::size_t size, bool huge) {
    if (mprotect(at, size, PROT_READ | PROT_WRITE) != 0) return false;
#ifdef MADV_HUGEPAGE
    if (huge) madvise(at, size, MADV_HUGEPAGE);
#else
    (void)huge;
#endif
    MapAtOnce(at, size);
    return true;
}

void Release(char* reservation, std::size_t size) { munmap(reservation, size); }

}  // namespace Pages

bool DisplayAlwaysThere() { return false; }

const char* FindBytes(const char* haystack, std::size_t haystackSize, const char* needle,
                      std::size_t needleSize) {
    return static_cast<const char*>(::memmem(haystack, haystackSize, needle, needleSize));
}

std::size_t RootLength(const std::string&) { return 0; }

std::filesystem::path PathOf(const std::string& name) { return name; }

std::string NameOf(const std::filesystem::path& path) { return path.string(); }

}  // namespace Quillmere
