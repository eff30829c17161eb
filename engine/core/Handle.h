#pragma once
// Generation-checked handles. Every scene object and component owns a slot in
// one registry; a handle remembers the slot and its generation, so it reads as
// none as soon as the thing it names is destroyed, without owning it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Assert.h"

namespace Engine {

class Entity;

class HandleRegistry {
 public:
  struct Slot {
    Entity* ptr = nullptr;
    uint32_t generation = 1;
  };
  // Takes a slot for e; its generation is the slot's current one.
  static uint32_t Acquire(Entity* e) {
    auto& slots = Slots();
    auto& free = FreeList();
    if (!free.empty()) {
      const uint32_t s = free.back();
      free.pop_back();
      slots[s].ptr = e;
      return s;
    }
    slots.push_back(Slot{e, 1});
    return static_cast<uint32_t>(slots.size() - 1);
  }
  static void Release(uint32_t slot) {
    Slot& s = Slots()[slot];
    s.ptr = nullptr;
    // Generation 0 means "empty handle", so skip it when wrapping.
    if (++s.generation == 0) s.generation = 1;
    FreeList().push_back(slot);
  }
  static Entity* Resolve(uint32_t slot, uint32_t generation) {
    const auto& s = Slots();
    if (slot >= s.size()) return nullptr;
    return s[slot].generation == generation ? s[slot].ptr : nullptr;
  }
  static uint32_t Generation(uint32_t slot) { return Slots()[slot].generation; }
  static size_t LiveCount() { return Slots().size() - FreeList().size(); }

 private:
  // Inline, as every object and component takes a slot and every handle
  // looks one up; made on first use, so they outlive every entity made after.
  static std::vector<Slot>& Slots() {
    static std::vector<Slot> slots;
    return slots;
  }
  static std::vector<uint32_t>& FreeList() {
    static std::vector<uint32_t> free;
    return free;
  }
};

// Base of everything a handle can name.
class Entity {
 public:
  Entity() : slot_(HandleRegistry::Acquire(this)), generation_(HandleRegistry::Generation(slot_)) {}
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;
  virtual ~Entity() { HandleRegistry::Release(slot_); }
  uint32_t HandleSlot() const { return slot_; }
  uint32_t HandleGeneration() const { return generation_; }

 private:
  uint32_t slot_;
  uint32_t generation_;
};

// A non-owning reference that reads as none once its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }
  template <class U>
  Ref(const Ref<U>& other) { Reset(static_cast<T*>(other.Get())); }

  void Reset(T* p = nullptr) {
    if (p) {
      const Entity* e = p;
      slot_ = e->HandleSlot();
      generation_ = e->HandleGeneration();
    } else {
      slot_ = 0;
      generation_ = 0;
    }
  }
  T* Get() const {
    if (generation_ == 0) return nullptr;
    return static_cast<T*>(HandleRegistry::Resolve(slot_, generation_));
  }
  // Dereferencing needs a live target: test the Ref (or use Get) first.
  T* operator->() const {
    T* p = Get();
    ENGINE_ASSERT(p, "Ref dereferenced while its object is destroyed or unset");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace Engine
