#pragma once
// An item lying on an item block, picked up when the player crosses the cell.
// A plain item disappears into the player's equipment with a selection pulse.
#include <string>

#include "engine/core/Object.h"

namespace Halvik::Ostra::Items {

class ItemBase : public Engine::Component {
 public:
  const char* TypeName() const override { return "ItemBase"; }
  static void Register();

  virtual void GotEquipped();

  std::string m_CollectSFX;
};

}  // namespace Halvik::Ostra::Items
