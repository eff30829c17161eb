#pragma once
// What the player has picked up in this level, one item per exact class (a
// subclass is a class of its own). Entries are never removed; a new scene
// starts empty.
#include <map>
#include <typeindex>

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

  void Awake() override { _instance = this; }

  // Keeps the item unless one of its class is already held.
  void ItemReceived(Items::ItemBase* item);
  bool HasItem(std::type_index itemClass) const { return _items.count(itemClass) > 0; }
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
  std::map<std::type_index, Engine::Ref<Items::ItemBase>> _items;
  static inline Engine::Ref<PlayerEquipment> _instance;
};

}  // namespace Halvik::Ostra
