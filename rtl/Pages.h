// The page calls under GrowingRoom, one implementation per system (SystemPosix.cpp,
// SystemWindows.cpp); GrowingRoom.cpp holds what they share.
#pragma once

#include <cstddef>

namespace Quillmere::Pages {

constexpr std::size_t Huge = std::size_t{2} << 20;    // a huge page
constexpr std::size_t First = std::size_t{16} << 10;  // mapped in small pages before the first

// How much address space a room asks for at first.
std::size_t FirstReservation();
// Address space for `size` bytes, none of them mapped, placed so that what lies after the first
// `First` bytes starts on a huge page; null when the system refuses.
char* Reserve(std::size_t size);
// Maps `size` bytes at `at`, within a reservation, at once; `huge`: in huge pages where the
// system gives them on request. False when the system refuses.
bool Map(char* at, std::size_t size, bool huge);
void Release(char* reservation, std::size_t size);

}  // namespace Quillmere::Pages
