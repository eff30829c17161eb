/*
 * Creates the cell's item from its template at setup and hands it over on the first crossing.
 */
#include "game/blocks/ItemBlock.h"

#include "engine/core/Templates.h"
#include "engine/core/Trace.h"
#include "game/flow/TemplateFields.h"
#include "game/items/ItemBase.h"

namespace Halvik::Ostra::Blocks {

void ItemBlock::Register() {
  Engine::Classes::Register("ItemBlock", "PathBlock", [](Engine::GameObject& o) { return o.AddComponent<ItemBlock>(); })
      .fields.Add(Field("m_IsSingleInstanceBlock", &ItemBlock::m_IsSingleInstanceBlock))
      .Add(TemplateField("m_Item", &ItemBlock::m_Item, "ItemBase"))
      .Add(Field("m_ItemOffset", &ItemBlock::m_ItemOffset));
}

void ItemBlock::Init(int c, int r, Direction facingDirection) {
  Block::Init(c, r, facingDirection);
  // An item still waiting here keeps a repeated Init from making a second one. An empty or unknown
  // template name leaves the cell without an item.
  if (_item || m_Item.empty() || !Engine::Templates::Has(m_Item)) return;
  Engine::GameObject* obj = Engine::Templates::Instantiate(m_Item, &GetTransform());
  obj->GetTransform().SetLocalPosition(m_ItemOffset);
  // Null if the object has no ItemBase, and crossings then pick up nothing.
  _item = obj->GetComponent<Items::ItemBase>();
}

void ItemBlock::PlayerIsPassingThrough(Direction movingDirection) {
  PathBlock::PlayerIsPassingThrough(movingDirection);
  Items::ItemBase* item = _item.Get();
  if (!item) return;
  // Cleared before GotEquipped runs, so a crossing raised from inside that call finds no item.
  _item = nullptr;  // picked up once
  if (Engine::Trace::On())
    Engine::Trace::Begin("item_equipped").Str("item", item->TypeName()).Int("c", Position().x).Int("r", Position().y);
  item->GotEquipped();
}

}  // namespace Halvik::Ostra::Blocks
