// Memory for code that includes little (rtl/System.h brings <filesystem>).
#pragma once

#include <cstddef>

namespace Quillmere {

// Room for an array that grows in place: address space is reserved once and its pages are
// mapped as the array needs them, so that nothing is copied (unless the system gave less address
// space than asked for: then the room moves, and data() changes). Past the first 16 KiB it is
// mapped in huge pages where the system gives them on request (one fault for 2 MiB and no
// bookkeeping per small page). What is mapped is not set.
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
