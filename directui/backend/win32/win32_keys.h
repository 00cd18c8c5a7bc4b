// Windows virtual keys turned into the library's key numbers and modifier
// bits (the values its key messages carry, whatever the platform).
#pragma once

#include <cstdint>

namespace exdui::win32 {

// The library's number for a virtual key; `extended` tells keypad Enter from
// Return. 0 for keys the library does not name.
int32_t LibraryKey(uint32_t virtualKey, bool extended);
// The library's scan code for one of its key numbers.
int32_t LibraryScancode(int32_t key);
// The modifier bits held now (kMod* of the seam, left and right apart).
uint32_t HeldModifiers();

}  // namespace exdui::win32
