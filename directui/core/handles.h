// The library's handle table. Every handle the library gives out is a 32-bit
// value from here; every operation looks its handle up first, so that 0, a
// stale handle or a handle of another kind is refused instead of followed.
#pragma once

#include <cstdint>

#include "directui/include/exdui_abi.h"

namespace exdui {

enum class HandleKind : uint8_t {
  Window = 1,
  Dui,
  Object,
  Canvas,
  Brush,
  Matrix,
  Image,
  Font,
};

// A handle packs the slot index (bits 0-19), the slot's generation (bits
// 20-26) and the kind (bits 27-30: the kinds run up to 8). Bit 31 stays
// clear, so handles are positive as 32-bit signed values.
constexpr uint32_t kHandleIndexBits = 20;
constexpr uint32_t kHandleIndexMask = (1u << kHandleIndexBits) - 1;
constexpr uint32_t kHandleKindShift = 27;

struct HandleSlot {
  void* object = nullptr;
  uint32_t handle = 0;  // the live handle of this slot; 0 while free
};

// The slots, indexed by a handle's low bits; slot 0 is never used.
struct HandleSlots {
  HandleSlot* slots;
  uint32_t count;
};
extern HandleSlots g_handleSlots;

// Registers an object and returns its new handle (never 0); 0 when full.
HEXHANDLE HandleAdd(HandleKind kind, void* object);
// The object behind a live handle of that kind, else null. Every drawing
// call looks up several handles, so this is one load and one comparison.
inline void* HandleGet(HEXHANDLE handle, HandleKind kind) {
  const uint32_t bits = static_cast<uint32_t>(handle);
  const uint32_t index = bits & kHandleIndexMask;
  if (handle <= 0 || index >= g_handleSlots.count ||
      (bits >> kHandleKindShift) != static_cast<uint32_t>(kind)) {
    return nullptr;
  }
  const HandleSlot& slot = g_handleSlots.slots[index];
  return slot.handle == bits ? slot.object : nullptr;
}
template <class T>
T* HandleAs(HEXHANDLE handle, HandleKind kind) {
  return static_cast<T*>(HandleGet(handle, kind));
}
// Retires a handle: later lookups of it fail, and its slot's next handle differs.
void HandleRemove(HEXHANDLE handle);
// Number of live handles of a kind (for tests and leak checks).
int HandleCount(HandleKind kind);

}  // namespace exdui
