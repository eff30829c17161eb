#include "game/items/PlayerEquipment.h"

#include "game/items/ItemBase.h"

namespace Halvik::Ostra {

void PlayerEquipment::ItemReceived(Items::ItemBase* item) {
  if (!item) return;
  _items.emplace(std::type_index(typeid(*item)), item);  // the first of a class stays
}

Items::ItemBase* PlayerEquipment::GetItem(std::type_index itemClass) const {
  auto it = _items.find(itemClass);
  return it == _items.end() ? nullptr : it->second.Get();
}

}  // namespace Halvik::Ostra
