// Memory calls that differ between systems, in a header of their own for code that includes
// little (rtl/System.h brings <filesystem>); SystemPosix.cpp and SystemWindows.cpp implement them.
#pragma once

#include <cstddef>

namespace Quillmere {

// Asks the system to map the pages of a block of memory now, in one call, rather than one fault
// at a time as they are first written (a fault costs microseconds); only the whole pages within
// it. Nothing is lost when the system cannot (Windows, a Linux older than 5.14).
void MapAtOnce(void* memory, std::size_t size);

// Room for an array that grows without moving: address space is reserved once and its pages
// are mapped as the array needs them, so that an element is found from its index alone and
// nothing is copied. Room of 2 MiB and more is mapped in huge pages where the system gives them
// on request (one fault for 2 MiB and no bookkeeping per small page). What is mapped is not set.
class GrowingRoom {
  public:
    GrowingRoom() = default;
    ~GrowingRoom();
    GrowingRoom(const GrowingRoom&) = delete;
    GrowingRoom& operator=(const GrowingRoom&) = delete;

    void* data() const { return base_; }
    std::size_t mapped() const { return mapped_; }
    // At least `size` bytes mapped from the start afterwards; throws std::bad_alloc when the
    // system has no more.
    void mapAtLeast(std::size_t size);

  private:
    char* base_ = nullptr;
    std::size_t reserved_ = 0;
    std::size_t mapped_ = 0;
};

}  // namespace Quillmere
