#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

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

bool DisplayAlwaysThere() { return false; }

const char* FindBytes(const char* haystack, std::size_t haystackSize, const char* needle,
                      std::size_t needleSize) {
    return static_cast<const char*>(::memmem(haystack, haystackSize, needle, needleSize));
}

std::size_t RootLength(const std::string&) { return 0; }

std::filesystem::path PathOf(const std::string& name) { return name; }

std::string NameOf(const std::filesystem::path& path) { return path.string(); }

}  // namespace Quillmere
