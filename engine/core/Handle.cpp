#include "engine/core/Handle.h"

namespace Engine {

std::vector<HandleRegistry::Slot>& HandleRegistry::Slots() {
  static std::vector<Slot> slots;
  return slots;
}

std::vector<uint32_t>& HandleRegistry::FreeList() {
  static std::vector<uint32_t> free;
  return free;
}

uint32_t HandleRegistry::Acquire(Entity* e) {
  auto& slots = Slots();
  auto& free = FreeList();
  if (!free.empty()) {
    uint32_t s = free.back();
    free.pop_back();
    slots[s].ptr = e;
    return s;
  }
  slots.push_back(Slot{e, 1});
  return static_cast<uint32_t>(slots.size() - 1);
}

void HandleRegistry::Release(uint32_t slot) {
  auto& s = Slots()[slot];
  s.ptr = nullptr;
  // Generation 0 means "empty handle", so skip it when wrapping.
  if (++s.generation == 0) s.generation = 1;
  FreeList().push_back(slot);
}

size_t HandleRegistry::LiveCount() { return Slots().size() - FreeList().size(); }

}  // namespace Engine
