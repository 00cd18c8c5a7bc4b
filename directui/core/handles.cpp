#include "directui/core/handles.h"

#include <vector>

namespace exdui {

HandleSlots g_handleSlots{nullptr, 0};

namespace {

constexpr uint32_t kGenerationMask = 0x7F;

struct Slot {
  HandleKind kind = HandleKind::Window;
  uint8_t generation = 1;
};

struct Table {
  std::vector<HandleSlot> live{1};  // slot 0 is never used, so no handle is 0
  std::vector<Slot> slots{1};
  std::vector<uint32_t> free;
};

Table& TheTable() {
  static Table table;
  return table;
}

uint32_t Pack(uint32_t index, const Slot& slot) {
  return index | (uint32_t{slot.generation} << kHandleIndexBits) |
         (uint32_t(slot.kind) << kHandleKindShift);
}

}  // namespace

HEXHANDLE HandleAdd(HandleKind kind, void* object) {
  Table& table = TheTable();
  uint32_t index;
  if (!table.free.empty()) {
    index = table.free.back();
    table.free.pop_back();
  } else {
    if (table.slots.size() > kHandleIndexMask) return 0;
    index = static_cast<uint32_t>(table.slots.size());
    table.slots.emplace_back();
    table.live.emplace_back();
    g_handleSlots = HandleSlots{table.live.data(), static_cast<uint32_t>(table.live.size())};
  }
  Slot& slot = table.slots[index];
  slot.kind = kind;
  const uint32_t handle = Pack(index, slot);
  table.live[index] = HandleSlot{object, handle};
  return static_cast<HEXHANDLE>(handle);
}

void HandleRemove(HEXHANDLE handle) {
  if (handle <= 0) return;
  const uint32_t index = static_cast<uint32_t>(handle) & kHandleIndexMask;
  Table& table = TheTable();
  if (index == 0 || index >= table.slots.size()) return;
  if (table.live[index].handle != static_cast<uint32_t>(handle)) return;
  table.live[index] = HandleSlot{};
  Slot& slot = table.slots[index];
  // Generations 1..127: a retired handle is not handed out again until the
  // slot has been reused 127 times.
  slot.generation = static_cast<uint8_t>((slot.generation & kGenerationMask) % 127 + 1);
  table.free.push_back(index);
}

int HandleCount(HandleKind kind) {
  int n = 0;
  for (const HandleSlot& slot : TheTable().live) {
    n += (slot.handle != 0 && (slot.handle >> kHandleKindShift) == uint32_t(kind)) ? 1 : 0;
  }
  return n;
}

}  // namespace exdui
