// The few calls outside files that differ between Linux and Windows: the program's arguments and
// standard streams, its process, the local time, the heap's tuning and the display. One source
// file per system implements them.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace Quillmere {

// The arguments after the program's name, in UTF-8 (Windows hands them over in its wide form).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// For a program that writes to pipes: a reader that goes away is an I/O error, not the end of the
// program, and the standard streams pass bytes as they are (no line-end translation).
void PrepareStandardStreams();

// The error of a failed write through the C library's stdio, whose errno is `errnoValue`: on
// Windows the system's own code says more (a closed pipe). Texts as InOutError's.
int StandardStreamErrorCode(int errnoValue);

long CurrentProcessId();

std::tm LocalTime(std::time_t time);

// The heap's settings, made once by main before any thread starts, where the C library takes
// them (glibc; none on Windows). A block of 128 KiB or more is always a mapping of its own, as
// glibc starts: a large text grows without being copied, and what is freed goes back to the
// system at once (glibc would otherwise raise that threshold as large blocks come and go,
// keeping them in its heap). When a file is read ahead: a thread's heap grows by the page, a
// system call each, which also stalls the main thread's page faults meanwhile; made whole at
// once (64 MiB), the reader's heaps need no growing. Heaps are reserved, not used, until
// written.
void SetUpHeap(bool readingAhead);

// Whether the system always has a display for windows (Windows), so that no variable need say so.
bool DisplayAlwaysThere();

// The first place of `needle` in `haystack`, or null: the C library's memmem where it has one.
const char* FindBytes(const char* haystack, std::size_t haystackSize, const char* needle,
                      std::size_t needleSize);

// How many bytes at the start of `name` name its root and hold no file name: a drive ("C:") on
// Windows, none on Linux.
std::size_t RootLength(const std::string& name);

// A file name of the program (UTF-8) as the standard library's path, and back.
std::filesystem::path PathOf(const std::string& name);
std::string NameOf(const std::filesystem::path& path);

}  // namespace Quillmere
