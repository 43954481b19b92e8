#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <new>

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

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;
constexpr std::size_t FirstRoom = std::size_t{16} << 10;
// 16 GiB of address space for each: plentiful in 64 bits, and more than the groups of one thing
// could fill.
constexpr std::size_t MostRoom = std::size_t{1} << 34;

// What to map for `size`: 16 KiB first, which most arrays never outgrow, then whole 2 MiB
// pages after it.
std::size_t RoomFor(std::size_t size) {
    if (size <= FirstRoom) return FirstRoom;
    return FirstRoom + (size - FirstRoom + HugePage - 1) / HugePage * HugePage;
}

// What a room asks for at first: MostRoom, or a sixteenth of the address space the process may
// have when that is limited (ulimit -v), so that the rooms leave each other and the heap some.
std::size_t FirstReservation() {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return std::min<std::size_t>(MostRoom, limit.rlim_cur / 16);
    return MostRoom;
}

// Address space for `size` bytes, none of them mapped, placed so that what lies after the first
// 16 KiB starts on a huge page; null when the system refuses.
char* Reserve(std::size_t size) {
    void* at = mmap(nullptr, size + HugePage, PROT_NONE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (at == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t first = ((start + FirstRoom + HugePage - 1) & ~(HugePage - 1)) - FirstRoom;
    const std::uintptr_t end = start + size + HugePage;
    if (first > start) munmap(at, first - start);
    if (end > first + size) munmap(reinterpret_cast<void*>(first + size), end - (first + size));
    return reinterpret_cast<char*>(first);
}

}  // namespace

GrowingRoom::~GrowingRoom() {
    if (base_ != nullptr) munmap(base_, reserved_);
}

void GrowingRoom::mapAtLeast(std::size_t size) {
    if (size <= mapped_) return;
    const std::size_t room = RoomFor(size);
    if (room > reserved_) {
        // More address space: at first as much as a room asks for, then twice as much, halved
        // while the system refuses; what is there moves into it. It moves only when the system
        // gave less than asked for.
        std::size_t reserved =
            std::max(base_ == nullptr ? FirstReservation() : 2 * reserved_, room);
        char* base = Reserve(reserved);
        while (base == nullptr && reserved > room) {
            reserved = std::max(reserved / 2, room);
            base = Reserve(reserved);
        }
        if (base == nullptr) throw std::bad_alloc();
        char* old = base_;
        const std::size_t oldReserved = reserved_;
        const std::size_t kept = mapped_;
        base_ = base;
        reserved_ = reserved;
        mapped_ = 0;
        try {
            mapAtLeast(size);
        } catch (...) {
            munmap(base_, reserved_);
            base_ = old;
            reserved_ = oldReserved;
            mapped_ = kept;
            throw;
        }
        if (old != nullptr) {
            std::memcpy(base_, old, kept);
            munmap(old, oldReserved);
        }
        return;
    }
    if (mprotect(base_ + mapped_, room - mapped_, PROT_READ | PROT_WRITE) != 0)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    if (room > FirstRoom) madvise(base_ + mapped_, room - mapped_, MADV_HUGEPAGE);
#endif
    MapAtOnce(base_ + mapped_, room - mapped_);
    mapped_ = room;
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
