#include <malloc.h>
#include <sys/mman.h>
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
// Address space is plentiful in 64 bits; less is asked for when a system refuses that much.
constexpr std::size_t MostRoom = std::size_t{1} << 37;
constexpr std::size_t LeastRoom = std::size_t{64} << 20;

// What to map for `size`: 16 KiB first, which most arrays never outgrow, then whole 2 MiB
// pages after it.
std::size_t RoomFor(std::size_t size) {
    if (size <= FirstRoom) return FirstRoom;
    return FirstRoom + (size - FirstRoom + HugePage - 1) / HugePage * HugePage;
}

}  // namespace

GrowingRoom::~GrowingRoom() {
    if (base_ != nullptr) munmap(base_, reserved_);
}

void GrowingRoom::mapAtLeast(std::size_t size) {
    if (size <= mapped_) return;
    if (base_ == nullptr) {
        // Reserved with a huge page to spare, so that the room after the first 16 KiB starts
        // on one; what lies outside is given back.
        for (std::size_t room = MostRoom; room >= LeastRoom && base_ == nullptr; room /= 2) {
            void* at = mmap(nullptr, room + HugePage, PROT_NONE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (at == MAP_FAILED) continue;
            const auto start = reinterpret_cast<std::uintptr_t>(at);
            const std::uintptr_t first =
                ((start + FirstRoom + HugePage - 1) & ~(HugePage - 1)) - FirstRoom;
            const std::uintptr_t end = start + room + HugePage;
            if (first > start) munmap(at, first - start);
            if (end > first + room) munmap(reinterpret_cast<void*>(first + room), end - (first + room));
            base_ = reinterpret_cast<char*>(first);
            reserved_ = room;
        }
        if (base_ == nullptr) throw std::bad_alloc();
    }
    const std::size_t room = RoomFor(size);
    if (room > reserved_) throw std::bad_alloc();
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
