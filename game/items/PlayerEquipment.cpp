/*
 * Files picked-up items by runtime class and finds them by linear search.
 */
#include "game/items/PlayerEquipment.h"

#include "game/items/ItemBase.h"

namespace Halvik::Ostra {

void PlayerEquipment::ItemReceived(Items::ItemBase* item) {
  if (!item) return;
  // Dereferencing yields the dynamic type, so a KeyItem passed as ItemBase is filed under KeyItem.
  const std::type_index itemClass(typeid(*item));
  for (const auto& held : _items)
    if (held.first == itemClass) return;  // the first of a class stays
  _items.emplace_back(itemClass, item);
}

Items::ItemBase* PlayerEquipment::GetItem(std::type_index itemClass) const {
  for (const auto& held : _items)
    if (held.first == itemClass) return held.second.Get();
  return nullptr;
}

}  // namespace Halvik::Ostra
