// Memory calls that differ between systems, in a header of their own for code that includes
// little (rtl/System.h brings <filesystem>); SystemPosix.cpp and SystemWindows.cpp implement them.
#pragma once

#include <cstddef>

namespace Quillmere {

// Asks the system to map the pages of a block of memory now, in one call, rather than one fault
// at a time as they are first written (a fault costs microseconds); only the whole pages within
// it. Nothing is lost when the system cannot (Windows, a Linux older than 5.14).
void MapAtOnce(void* memory, std::size_t size);

}  // namespace Quillmere
