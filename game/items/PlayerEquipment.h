#pragma once
// What the player has picked up in this level, one item per exact class (a
// subclass is a class of its own). Entries are never removed; a new scene
// starts empty.
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Halvik::Ostra {

namespace Items {
class ItemBase;
}

class PlayerEquipment : public Engine::Component {
 public:
  const char* TypeName() const override { return "PlayerEquipment"; }
  static PlayerEquipment* Instance() { return _instance.Get(); }

  // Room for every item class at once, so a pick-up during play allocates nothing.
  void Awake() override {
    _instance = this;
    _items.reserve(8);
  }

  // Keeps the item unless one of its class is already held.
  void ItemReceived(Items::ItemBase* item);
  bool HasItem(std::type_index itemClass) const {
    for (const auto& held : _items)
      if (held.first == itemClass) return true;
    return false;
  }
  Items::ItemBase* GetItem(std::type_index itemClass) const;
  template <class T>
  bool HasItem() const {
    return HasItem(typeid(T));
  }
  template <class T>
  T* GetItem() const {
    return static_cast<T*>(GetItem(typeid(T)));
  }

 private:
  std::vector<std::pair<std::type_index, Engine::Ref<Items::ItemBase>>> _items;  // a handful: a flat list
  static inline Engine::Ref<PlayerEquipment> _instance;
};

}  // namespace Halvik::Ostra
