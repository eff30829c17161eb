#pragma once
// A walkable cell holding an item (made from the template named by m_Item
// when the cell is set up); the first crossing picks it up.
#include <string>

#include "game/blocks/PathBlock.h"

namespace Halvik::Ostra::Items {
class ItemBase;
}

namespace Halvik::Ostra::Blocks {

class ItemBlock : public PathBlock {
 public:
  const char* TypeName() const override { return "ItemBlock"; }
  static void Register();

  bool IsSingleInstanceBlock() const override { return m_IsSingleInstanceBlock; }
  bool CanHaveGem() const override { return false; }
  void Init(int c, int r, Direction facingDirection) override;
  void PlayerIsPassingThrough(Direction movingDirection) override;

  Items::ItemBase* Item() const { return _item.Get(); }

  bool m_IsSingleInstanceBlock = false;
  std::string m_Item;  // the item's template; none for an empty cell
  glm::vec3 m_ItemOffset{0.0f, 0.0f, 0.0f};

 private:
  Engine::Ref<Items::ItemBase> _item;
};

}  // namespace Halvik::Ostra::Blocks
