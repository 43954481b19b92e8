#include <algorithm>
#include <cstring>
#include <new>

#include "rtl/Memory.h"
#include "rtl/Pages.h"

namespace Quillmere {

namespace {

// What to map for `size`: 16 KiB first, which most arrays never outgrow, then whole huge pages
// after it.
std::size_t RoomFor(std::size_t size) {
    if (size <= Pages::First) return Pages::First;
    return Pages::First + (size - Pages::First + Pages::Huge - 1) / Pages::Huge * Pages::Huge;
}

}  // namespace

GrowingRoom::~GrowingRoom() {
    if (base_ != nullptr) Pages::Release(base_, reserved_);
}

void GrowingRoom::mapAtLeast(std::size_t size) {
    if (size <= mapped_) return;
    const std::size_t room = RoomFor(size);
    if (room <= reserved_) {
        if (!Pages::Map(base_ + mapped_, room - mapped_, room > Pages::First))
            throw std::bad_alloc();
        mapped_ = room;
        return;
    }
    // More address space: at first as much as a room asks for, then twice as much, halved while
    // the system refuses; what is there moves into it. It moves only when the system gave less
    // than asked for.
    std::size_t reserved =
        std::max(base_ == nullptr ? Pages::FirstReservation() : 2 * reserved_, room);
    char* base = Pages::Reserve(reserved);
    while (base == nullptr && reserved > room) {
        reserved = std::max(reserved / 2, room);
        base = Pages::Reserve(reserved);
    }
    if (base == nullptr || !Pages::Map(base, room, room > Pages::First)) {
        if (base != nullptr) Pages::Release(base, reserved);
        throw std::bad_alloc();
    }
    if (base_ != nullptr) {
        std::memcpy(base, base_, mapped_);
        Pages::Release(base_, reserved_);
    }
    base_ = base;
    reserved_ = reserved;
    mapped_ = room;
}

}  // namespace Quillmere
